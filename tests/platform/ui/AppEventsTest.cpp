#include "ui/AppEvents.hpp"

#include "platform/ManualRunLoop.hpp"
#include "platform/NotificationCenter.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace ui;

// The remote events delivered while it lives.
struct SeenEvents {
    SeenEvents() {
        platform::NotificationCenter::defaultCenter().addObserverFor(
            this, std::string(kRemoteControlEvent), nullptr, [this](const platform::Notification& n) {
                if (auto event = remoteEventOf(n)) seen.push_back(*event);
            });
    }
    ~SeenEvents() { platform::NotificationCenter::defaultCenter().removeObserversOf(this); }
    std::vector<RemoteEvent> seen;
};

TEST(AppEvents, RemoteEventsRoundTripThroughTheCentreFromAnyThread) {
    platform::ScopedManualRunLoop loop;
    SeenEvents events;
    auto& seen = events.seen;
    postRemoteEvent(RemoteEvent::TogglePlayPause);
    std::thread([] { postRemoteEvent(RemoteEvent::Stop); }).join();
    loop->runUntilIdle();
    EXPECT_EQ(seen, (std::vector{RemoteEvent::TogglePlayPause, RemoteEvent::Stop}));

    // A malformed notification of the same name carries no event.
    platform::NotificationCenter::defaultCenter().post(std::string(kRemoteControlEvent), nullptr,
                                                       platform::Value("play"));
    loop->runUntilIdle();
    EXPECT_EQ(seen.size(), 2u);
}

// Space, the play key and MPRIS PlayPause all arrive as a toggle: once the app says whether it
// plays, observers see the play or the pause that the toggle means, from any thread.
TEST(AppEvents, AToggleLeavesAsThePlayOrPauseItMeansOnceTheAppSaysWhetherItPlays) {
    platform::ScopedManualRunLoop loop;
    SeenEvents events;
    auto& seen = events.seen;
    bool playing = true;
    setRemoteTogglePlaying([&] { return playing; });
    postRemoteEvent(RemoteEvent::TogglePlayPause);
    playing = false;
    std::thread([] { postRemoteEvent(RemoteEvent::TogglePlayPause); }).join();
    loop->runUntilIdle();
    postRemoteEvent(RemoteEvent::Pause); // the others pass as they are
    postRemoteEvent(RemoteEvent::Stop);
    EXPECT_EQ(seen,
              (std::vector{RemoteEvent::Pause, RemoteEvent::Play, RemoteEvent::Pause, RemoteEvent::Stop}));
    setRemoteTogglePlaying({});
}

TEST(AppEvents, NamesAreStable) {
    for (RemoteEvent e :
         {RemoteEvent::Play, RemoteEvent::Pause, RemoteEvent::TogglePlayPause, RemoteEvent::Stop})
        EXPECT_EQ(remoteEventFromString(toString(e)), e);
    EXPECT_FALSE(remoteEventFromString("next"));
}

} // namespace
