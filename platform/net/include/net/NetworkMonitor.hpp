#pragma once
// Whether the broadcaster's web host can be reached, and a report each time that changes. The
// desktop's monitor (GIO's, which follows NetworkManager where it runs) is made by forHost() unless
// a test has installed a factory; ManualNetworkMonitor is the one tests drive. Handlers run on the
// main loop; a handler not set is not run. Main thread only.

#include <functional>
#include <memory>
#include <string>

namespace net {

class NetworkMonitor {
public:
    using Handler = std::function<void()>;
    using Factory = std::function<std::shared_ptr<NetworkMonitor>(const std::string& hostUrl)>;

    virtual ~NetworkMonitor() = default;

    // A monitor for the host of an address ("http://host:port/..."), not yet notifying.
    static std::shared_ptr<NetworkMonitor> forHost(const std::string& hostUrl);
    // Tests: how forHost() makes monitors; an empty factory restores the desktop's monitor.
    static void setFactory(Factory factory);

    void setReachableHandler(Handler handler) { reachable_ = std::move(handler); }
    void setUnreachableHandler(Handler handler) { unreachable_ = std::move(handler); }
    // Starts reporting changes; false (with a log line) when nothing can be watched.
    virtual bool startNotifier() = 0;
    virtual void stopNotifier() = 0;
    // The test for a connection, now.
    virtual bool isReachable() const = 0;

protected:
    // Runs the handler of the new state.
    void report(bool reachable);

private:
    Handler reachable_;
    Handler unreachable_;
};

// A monitor whose state the caller sets; every change is reported while notifying.
class ManualNetworkMonitor : public NetworkMonitor {
public:
    explicit ManualNetworkMonitor(bool reachable = true)
        : reachable_(reachable) {}
    bool startNotifier() override {
        notifying_ = true;
        return true;
    }
    void stopNotifier() override { notifying_ = false; }
    bool isReachable() const override { return reachable_; }
    bool isNotifying() const { return notifying_; }
    // Reports even an unchanged state, as the desktop may repeat itself.
    void setReachable(bool reachable) {
        reachable_ = reachable;
        if (notifying_) report(reachable);
    }

private:
    bool reachable_;
    bool notifying_ = false;
};

} // namespace net
