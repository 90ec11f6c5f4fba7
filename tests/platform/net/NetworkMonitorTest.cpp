// The network monitor: the desktop's (GIO) and the one tests drive.

#include "net/NetworkMonitor.hpp"

#include <gtest/gtest.h>

namespace {

TEST(NetworkMonitor, ALoopbackHostIsAlwaysReachableAndTheDesktopMonitorStarts) {
    auto monitor = net::NetworkMonitor::forHost("http://127.0.0.1:8080/services/");
    ASSERT_TRUE(monitor);
    EXPECT_TRUE(monitor->isReachable());
    EXPECT_TRUE(monitor->startNotifier());
    monitor->stopNotifier();
    // An address that does not parse still gives a monitor that answers.
    auto odd = net::NetworkMonitor::forHost("not an address");
    ASSERT_TRUE(odd);
    odd->isReachable();
}

TEST(NetworkMonitor, AManualMonitorReportsEveryChangeOnlyWhileNotifying) {
    auto manual = std::make_shared<net::ManualNetworkMonitor>();
    net::NetworkMonitor::setFactory([manual](const std::string&) { return manual; });
    auto monitor = net::NetworkMonitor::forHost("http://example.invalid/");
    net::NetworkMonitor::setFactory({});
    ASSERT_EQ(monitor, manual);
    std::vector<std::string> reports;
    monitor->setReachableHandler([&] { reports.push_back("reachable"); });
    monitor->setUnreachableHandler([&] { reports.push_back("unreachable"); });
    manual->setReachable(false); // not notifying yet
    EXPECT_FALSE(monitor->isReachable());
    monitor->startNotifier();
    manual->setReachable(true);
    manual->setReachable(true);
    manual->setReachable(false);
    EXPECT_EQ(reports, (std::vector<std::string>{"reachable", "reachable", "unreachable"}));
}

} // namespace
