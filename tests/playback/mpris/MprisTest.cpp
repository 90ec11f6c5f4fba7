/*
 * Runs the MPRIS bridge on a private D-Bus session bus made with GTestDBus and inspects it from
 * outside with the gdbus command-line tool. SetUp brings the bus up, resets the shared now-playing
 * singletons, starts host::MprisPlayer and waits until it owns its well-known name; TearDown
 * undoes this, releasing the player before the bus goes down. Tests feed state in through
 * KRNowPlayingManager and NotificationCenter posts and read it back through introspection,
 * Properties.GetAll or playbackStatus. They also send player methods the other way and watch them
 * come back as remote-control notifications.
 */
#include "MainContextWait.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/Vantor.hpp"
#include "playback/mpris/NowPlayingMpris.hpp"
#include "ui/AppEvents.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

// gdbus runs as another process against our bus: waits are real, bounded, and end at once.
constexpr double BusTimeout = 10;

// Bus replies and name ownership arrive as main-context callbacks, so waits spin the context until
// done returns true or the time runs out, and report which of the two happened.
bool spinUntil(const std::function<bool()>& done, double seconds = BusTimeout) {
    return testsupport::runMainContextUntil(done, seconds);
}

class MprisTest : public ::testing::Test {
protected:
    void SetUp() override {
        char* daemon = g_find_program_in_path("dbus-daemon");
        const bool found = daemon != nullptr;
        g_free(daemon);
        // GTestDBus needs the dbus-daemon binary, so without it the test is skipped rather than
        // failed.
        if (!found) GTEST_SKIP() << "no dbus-daemon for a private bus";
        // g_test_dbus_up points DBUS_SESSION_BUS_ADDRESS at the private bus, so both this
        // process's session connections and the gdbus child reach it.
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
        media::NowPlayingCenter::setDefaultCenter(nullptr);
        // Clearing the shared center and manager keeps values set by an earlier test from showing
        // up in this one.
        KRNowPlayingManager::resetSharedManager();
        player_ = std::make_unique<host::MprisPlayer>();
        ASSERT_TRUE(player_->start());
        // Acquiring the name is asynchronous, so start returning true alone does not mean the name
        // is held yet.
        ASSERT_TRUE(spinUntil([&] { return player_->ownedName() == host::MprisPlayer::BusName; }));
    }
    void TearDown() override {
        // Dropping every observer keeps callbacks that capture test locals, such as the events
        // vector, from firing after those locals are gone.
        platform::NotificationCenter::defaultCenter().removeAllObservers();
        KRNowPlayingManager::resetSharedManager();
        media::NowPlayingCenter::setDefaultCenter(nullptr);
        player_.reset(); // the bus goes down only once nobody holds a connection to it
        if (bus_) {
            g_test_dbus_down(bus_);
            g_object_unref(bus_);
        }
    }

    // Runs gdbus against the private bus while this process serves it; its standard output.
    std::string gdbus(std::vector<std::string> args) {
        // argv points into args, which outlives the subprocess call, and ends in the nullptr that
        // g_subprocess_newv expects.
        std::vector<const char*> argv{"gdbus"};
        for (const auto& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        GError* error = nullptr;
        GSubprocess* process = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
        EXPECT_NE(process, nullptr) << (error ? error->message : "");
        if (!process) return {};
        struct Result {
            bool done = false;
            std::string out;
        } result;
        // The wait is asynchronous so the main context keeps running; this process serves the bus,
        // so a blocking wait would leave gdbus with no one to answer it.
        g_subprocess_communicate_utf8_async(
            process, nullptr, nullptr,
            [](GObject* source, GAsyncResult* async, gpointer data) {
                auto* r = static_cast<Result*>(data);
                char* out = nullptr;
                g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), async, &out, nullptr, nullptr);
                // A null output is stored as an empty string.
                r->out = out ? out : "";
                g_free(out);
                r->done = true;
            },
            &result);
        EXPECT_TRUE(spinUntil([&] { return result.done; }));
        g_object_unref(process);
        return result.out;
    }
    std::string call(const std::string& method, std::vector<std::string> args = {}) {
        // Every call targets the player's bus name and object path; extra arguments follow the
        // method name.
        std::vector<std::string> all{"call",          "--session",
                                     "--dest",        host::MprisPlayer::BusName,
                                     "--object-path", host::MprisPlayer::ObjectPath,
                                     "--method",      method};
        all.insert(all.end(), args.begin(), args.end());
        return gdbus(all);
    }

    GTestDBus* bus_ = nullptr;
    std::unique_ptr<host::MprisPlayer> player_;
};

TEST_F(MprisTest, DesktopSeesWhatPlaysAndWhetherItPlays) {
    NowPlayingMpris bridge(*player_);
    auto& manager = KRNowPlayingManager::sharedManager();
    manager.setValue("Morgen", media::nowplaying::Title);
    manager.setValue("Anna & Ola", media::nowplaying::Artist);
    manager.setValue("Live", media::nowplaying::Album);
    manager.setValue("file:///cache/art.png", media::nowplaying::ArtworkUrl);
    // The values set above reach the bridge only once apply is called.
    manager.apply();
    platform::NotificationCenter::defaultCenter().post(
        std::string(Vantor::StatusChangedNotification), nullptr,
        platform::Dictionary{{"state", vantor::toInt(Vantor::State::Playing)}});

    const std::string introspection = gdbus({"introspect", "--session", "--dest", host::MprisPlayer::BusName,
                                             "--object-path", host::MprisPlayer::ObjectPath});
    EXPECT_NE(introspection.find("interface org.mpris.MediaPlayer2 {"), std::string::npos) << introspection;
    EXPECT_NE(introspection.find("interface org.mpris.MediaPlayer2.Player {"), std::string::npos);
    EXPECT_NE(introspection.find("readonly s PlaybackStatus = 'Playing';"), std::string::npos)
        << introspection;

    // Metadata is checked in gdbus's printed variant form; the artist is an array of strings, and
    // CanGoNext is false.
    std::string all = call("org.freedesktop.DBus.Properties.GetAll", {"org.mpris.MediaPlayer2.Player"});
    for (const char* expected :
         {"'xesam:title': <'Morgen'>", "'xesam:artist': <['Anna & Ola']>", "'xesam:album': <'Live'>",
          "'mpris:artUrl': <'file:///cache/art.png'>", "'PlaybackStatus': <'Playing'>", "'CanPause': <true>",
          "'CanGoNext': <false>"})
        EXPECT_NE(all.find(expected), std::string::npos) << expected << " in " << all;

    // The next track replaces everything; an address that is not a local file is not shown.
    manager.setValue(nullptr, media::nowplaying::Artist);
    // Setting the artist to nullptr clears it, and an https address is left out of the metadata.
    manager.setValue("https://example.invalid/a.png", media::nowplaying::ArtworkUrl);
    manager.apply();
    platform::NotificationCenter::defaultCenter().post(
        std::string(Vantor::StatusChangedNotification), nullptr,
        platform::Dictionary{{"state", vantor::toInt(Vantor::State::Paused)}});
    all = call("org.freedesktop.DBus.Properties.GetAll", {"org.mpris.MediaPlayer2.Player"});
    EXPECT_EQ(all.find("xesam:artist"), std::string::npos) << all;
    EXPECT_EQ(all.find("mpris:artUrl"), std::string::npos) << all;
    EXPECT_NE(all.find("'PlaybackStatus': <'Paused'>"), std::string::npos) << all;
}

TEST_F(MprisTest, AnEpisodeShowsItsOwnStateOverTheRadioThatWaitsUnderIt) {
    NowPlayingMpris bridge(*player_);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Radio status arrives as an integer state, episode status as a string; both go through the
    // same notification center the bridge observes.
    auto live = [&](Vantor::State state) {
        center.post(std::string(Vantor::StatusChangedNotification), nullptr,
                    platform::Dictionary{{"state", vantor::toInt(state)}});
    };
    auto episode = [&](std::string_view state) {
        center.post(std::string(KROfflinePlayer::StatusChangedNotification), nullptr,
                    platform::Dictionary{{"state", std::string(state)}});
    };
    using Status = host::MprisPlayer::Status;
    live(Vantor::State::Playing);
    episode(KROfflinePlayer::StatePlaying);
    live(Vantor::State::Paused); // the episode pauses the radio
    // The playing episode decides the reported status, even though the radio is paused.
    EXPECT_EQ(player_->playbackStatus(), Status::Playing);
    episode(KROfflinePlayer::StatePaused);
    EXPECT_EQ(player_->playbackStatus(), Status::Paused);
    live(Vantor::State::Stopped);
    EXPECT_EQ(player_->playbackStatus(), Status::Paused) << "a paused episode is not the stopped radio";
    episode(KROfflinePlayer::StateStopped); // back to the radio
    live(Vantor::State::Playing);
    // Once the episode has stopped, the radio's state is reported again.
    EXPECT_EQ(player_->playbackStatus(), Status::Playing);
    live(Vantor::State::Paused);
    EXPECT_EQ(player_->playbackStatus(), Status::Paused);
}

TEST_F(MprisTest, PlayerMethodsArriveAsRemoteEvents) {
    std::vector<ui::RemoteEvent> events;
    platform::NotificationCenter::defaultCenter().addObserver(std::string(ui::kRemoteControlEvent), nullptr,
                                                              [&](const platform::Notification& note) {
                                                                  if (auto event = ui::remoteEventOf(note))
                                                                      events.push_back(*event);
                                                              });
    for (const char* method : {"PlayPause", "Play", "Pause", "Stop", "Next"})
        call(std::string("org.mpris.MediaPlayer2.Player.") + method);
    // Next produces no remote event, so five calls yield only four events, in call order.
    ASSERT_TRUE(spinUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events, (std::vector<ui::RemoteEvent>{ui::RemoteEvent::TogglePlayPause, ui::RemoteEvent::Play,
                                                    ui::RemoteEvent::Pause, ui::RemoteEvent::Stop}));
}

TEST_F(MprisTest, SecondCopyTakesAnInstanceName) {
    // Another process would have a connection of its own.
    GDBusConnection* other = g_dbus_connection_new_for_address_sync(
        g_test_dbus_get_bus_address(bus_),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    {
        // The scope destroys second before the connection it used is closed.
        host::MprisPlayer second;
        ASSERT_TRUE(second.start(other));
        ASSERT_TRUE(spinUntil([&] { return !second.ownedName().empty(); }));
        // With the well-known name taken, the second player falls back to the name plus
        // ".instance" and the process id.
        EXPECT_EQ(second.ownedName(),
                  std::string(host::MprisPlayer::BusName) + ".instance" + std::to_string(getpid()));
    }
    g_dbus_connection_close_sync(other, nullptr, nullptr);
    g_object_unref(other);
}

TEST(MprisWithoutBus, StartFailsWithALogLine) {
    const char* saved = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    std::string previous = saved ? saved : "";
    // The address names a socket path that does not exist, so connecting to the session bus fails;
    // the previous value is restored at the end.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/skora-bus", TRUE);
    platform::LogCapture log;
    host::MprisPlayer player;
    EXPECT_FALSE(player.start());
    // The failure is reported through the log, which LogCapture records for the check.
    EXPECT_TRUE(log.contains("MPRIS: no session bus"));
    if (saved)
        g_setenv("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), TRUE);
    else
        g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace
