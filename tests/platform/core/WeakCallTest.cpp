/*
 * Checks weakCall, which binds an object held weakly to one of its methods. While the object
 * lives, each call reaches the method, and trailing arguments the method does not take are
 * dropped. Once the object is destroyed, calls do nothing.
 */
#include "platform/WeakCall.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Base : std::enable_shared_from_this<Base> {
    virtual ~Base() = default;
};

struct Screen : Base {
    std::vector<std::string> calls;
    void refresh() { calls.push_back("refresh"); }
    void show(const std::string& text, int times) { calls.push_back(text + " x" + std::to_string(times)); }
    // Passes a raw this; Screen reaches enable_shared_from_this through Base.
    std::function<void()> selfRefresh() { return platform::weakCall(this, &Screen::refresh); }
};

TEST(WeakCall, CallsTheMethodWhileTheObjectLivesAndNothingOnceItIsGone) {
    auto screen = std::make_shared<Screen>();
    std::function<void(const std::string&, int)> shown = platform::weakCall(screen, &Screen::show);
    // A sender the method does not take is dropped.
    std::function<void(int)> tapped = platform::weakCall(std::weak_ptr<Base>(screen), &Screen::refresh);
    std::function<void()> fromInside = screen->selfRefresh();
    shown("news", 2);
    tapped(7);
    fromInside();
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"news x2", "refresh", "refresh"}));
    // The callbacks do not keep the screen.
    std::weak_ptr<Screen> watch = screen;
    // Once the last owner is released the object is destroyed; the three calls after it must do
    // nothing, and reaching the end without a crash is the check.
    screen.reset();
    EXPECT_TRUE(watch.expired());
    shown("news", 1);
    tapped(1);
    fromInside();
}

} // namespace
