#include "ui/AppEvents.hpp"

#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace ui;

TEST(AppEvents, RemoteEventsRoundTripThroughTheCentreFromAnyThread) {
    platform::ScopedManualRunLoop loop;
    auto& centre = platform::NotificationCenter::defaultCenter();
    std::vector<RemoteEvent> seen;
    int owner = 0;
    centre.addObserverFor(&owner, std::string(kRemoteControlEvent), nullptr,
                          [&](const platform::Notification& n) {
                              if (auto event = remoteEventOf(n)) seen.push_back(*event);
                          });
    postRemoteEvent(RemoteEvent::TogglePlayPause);
    std::thread([] { postRemoteEvent(RemoteEvent::Stop); }).join();
    loop->runUntilIdle();
    EXPECT_EQ(seen, (std::vector{RemoteEvent::TogglePlayPause, RemoteEvent::Stop}));

    // A malformed notification of the same name carries no event.
    centre.post(std::string(kRemoteControlEvent), nullptr, platform::Value("play"));
    loop->runUntilIdle();
    EXPECT_EQ(seen.size(), 2u);
    centre.removeObserversOf(&owner);
}

TEST(AppEvents, NamesAreStable) {
    for (RemoteEvent e :
         {RemoteEvent::Play, RemoteEvent::Pause, RemoteEvent::TogglePlayPause, RemoteEvent::Stop})
        EXPECT_EQ(remoteEventFromString(toString(e)), e);
    EXPECT_FALSE(remoteEventFromString("next"));
}

} // namespace
