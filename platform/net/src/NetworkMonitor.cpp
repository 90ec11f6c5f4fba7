/*
 * Picks a reachability monitor for a host address: a factory kept behind a mutex can replace the
 * default, and otherwise a GIO-backed monitor is built. The GIO monitor parses the host once when
 * it is made and computes isReachable() whenever asked. After startNotifier() it listens to the
 * desktop's network-changed signal and calls report() only when the computed answer differs from
 * the last one. report() then runs the reachable or the unreachable handler on the main thread.
 * Starting, stopping and reporting must all happen on the main thread, and the destructor
 * disconnects the signal before the object is freed.
 */
#include "net/NetworkMonitor.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"

#include <gio/gio.h>
#include <mutex>
#include <utility>

namespace net {

namespace {

std::mutex factoryMutex;
NetworkMonitor::Factory factory;

// GIO's monitor: the network's availability and whether the host's address has a route. A loopback
// host (the demo broadcaster) is reachable whatever the outside network does.
class GioNetworkMonitor : public NetworkMonitor {
public:
    explicit GioNetworkMonitor(const std::string& hostUrl) {
        GError* error = nullptr;
        // 80 is only the port used when the address names none; the port plays no part in the
        // loopback test below.
        address_ = g_network_address_parse_uri(hostUrl.c_str(), 80, &error);
        if (!address_) {
            platform::logf("Network monitor: cannot watch %s: %s", platform::loggableAddress(hostUrl).c_str(),
                           platform::loggableText(error->message).c_str());
            g_error_free(error);
            // On a parse failure address_ stays null, and isReachable() then falls back to the
            // network's availability alone.
            return;
        }
        const char* host = g_network_address_get_hostname(G_NETWORK_ADDRESS(address_));
        const std::string name = host ? host : "";
        loopback_ = name == "localhost" || name == "::1" || name.starts_with("127.");
    }
    ~GioNetworkMonitor() override {
        stopNotifier();
        if (address_) g_object_unref(address_);
    }

    bool startNotifier() override {
        platform::assertMainThread();
        // Already connected: it returns true without connecting a second handler, so one
        // stopNotifier() always undoes it.
        if (handler_) return true;
        GNetworkMonitor* monitor = g_network_monitor_get_default();
        if (!monitor) {
            platform::log("Network monitor: the desktop offers none");
            return false;
        }
        // Seeds last_ with the current answer, so the first signal reports a real change rather
        // than the starting state.
        last_ = isReachable();
        handler_ =
            g_signal_connect(monitor, "network-changed", G_CALLBACK(&GioNetworkMonitor::changed), this);
        return true;
    }
    void stopNotifier() override {
        platform::assertMainThread();
        if (!handler_) return;
        // The default monitor is a process-wide singleton, so this is the object the handler was
        // connected to.
        g_signal_handler_disconnect(g_network_monitor_get_default(), handler_);
        handler_ = 0;
    }
    bool isReachable() const override {
        if (loopback_) return true;
        GNetworkMonitor* monitor = g_network_monitor_get_default();
        if (!monitor || !g_network_monitor_get_network_available(monitor)) return false;
        // An unparsable host cannot be told apart from the network itself.
        return !address_ || g_network_monitor_can_reach(monitor, address_, nullptr, nullptr);
    }

private:
    // GIO emits on the main context that made the default monitor: the main loop.
    static void changed(GNetworkMonitor*, gboolean, gpointer self) {
        auto* monitor = static_cast<GioNetworkMonitor*>(self);
        // Recomputes the answer instead of trusting the signal's availability flag, so the
        // loopback and route checks still apply.
        const bool now = monitor->isReachable();
        if (now == monitor->last_) return;
        monitor->last_ = now;
        monitor->report(now);
    }

    GSocketConnectable* address_ = nullptr;
    bool loopback_ = false;
    // Starts true, but startNotifier() overwrites it before any signal can arrive.
    bool last_ = true;
    gulong handler_ = 0;
};

} // namespace

std::shared_ptr<NetworkMonitor> NetworkMonitor::forHost(const std::string& hostUrl) {
    platform::assertMainThread();
    // The factory is copied under the lock and called outside it, so a factory that calls
    // setFactory() does not deadlock on factoryMutex.
    Factory made;
    {
        std::lock_guard lock(factoryMutex);
        made = factory;
    }
    if (made) return made(hostUrl);
    return std::make_shared<GioNetworkMonitor>(hostUrl);
}

void NetworkMonitor::setFactory(Factory newFactory) {
    std::lock_guard lock(factoryMutex);
    factory = std::move(newFactory);
}

void NetworkMonitor::report(bool reachable) {
    platform::assertMainThread();
    // A copy: the handler may replace itself.
    Handler handler = reachable ? reachable_ : unreachable_;
    if (handler) handler();
}

} // namespace net
