/*
 * Translates remote-control events to and from their string names and broadcasts them as
 * notifications under kRemoteControlEvent, with the name in userInfo["event"]. A toggle is turned
 * into an explicit Play or Pause on the main thread by asking a registered callback whether
 * playback is running. remoteEventOf reads such notifications back into events.
 */
#include "ui/AppEvents.hpp"

#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "platform/ThreadCheck.hpp"

#include <array>
#include <utility>

namespace ui {

namespace {
// One table serves both directions, so a new event needs an entry here before it can be posted or
// recognised.
constexpr std::array<std::pair<RemoteEvent, std::string_view>, 4> kNames{{
    {RemoteEvent::Play, "play"},
    {RemoteEvent::Pause, "pause"},
    {RemoteEvent::TogglePlayPause, "togglePlayPause"},
    {RemoteEvent::Stop, "stop"},
}};

// A function-local static, so the callback exists before any caller uses it; it is only read and
// written on the main thread.
std::function<bool()>& togglePlaying() {
    static std::function<bool()> playing;
    return playing;
}
} // namespace

void setRemoteTogglePlaying(std::function<bool()> playing) {
    platform::assertMainThread();
    togglePlaying() = std::move(playing);
}

std::string_view toString(RemoteEvent event) {
    for (const auto& [value, name] : kNames)
        if (value == event) return name;
    // Events absent from the table get this name, which remoteEventFromString does not map back.
    return "unknown";
}

std::optional<RemoteEvent> remoteEventFromString(std::string_view text) {
    for (const auto& [value, name] : kNames)
        if (name == text) return value;
    return std::nullopt;
}

void postRemoteEvent(RemoteEvent event) {
    if (event == RemoteEvent::TogglePlayPause) {
        // The state is the main thread's: a toggle from elsewhere is answered there.
        if (!platform::isMainThread()) {
            platform::post([] { postRemoteEvent(RemoteEvent::TogglePlayPause); });
            return;
        }
        // With no callback registered, the toggle is posted unchanged. Otherwise a true answer
        // (playing) yields Pause and a false one yields Play.
        if (const auto& playing = togglePlaying()) event = playing() ? RemoteEvent::Pause : RemoteEvent::Play;
    }
    platform::Dictionary info{{"event", platform::Value(toString(event))}};
    platform::NotificationCenter::defaultCenter().post(std::string(kRemoteControlEvent), nullptr,
                                                       platform::Value(std::move(info)));
}

std::optional<RemoteEvent> remoteEventOf(const platform::Notification& note) {
    if (note.name != kRemoteControlEvent) return std::nullopt;
    const std::optional<std::string> event = note.userInfo["event"].asString();
    if (!event) return std::nullopt;
    return remoteEventFromString(*event);
}

} // namespace ui
