#include "ui/AppEvents.hpp"

#include "platform/NotificationCenter.hpp"

#include <array>
#include <utility>

namespace ui {

namespace {
constexpr std::array<std::pair<RemoteEvent, std::string_view>, 4> kNames{{
    {RemoteEvent::Play, "play"},
    {RemoteEvent::Pause, "pause"},
    {RemoteEvent::TogglePlayPause, "togglePlayPause"},
    {RemoteEvent::Stop, "stop"},
}};
} // namespace

std::string_view toString(RemoteEvent event) {
    for (const auto& [value, name] : kNames)
        if (value == event) return name;
    return "unknown";
}

std::optional<RemoteEvent> remoteEventFromString(std::string_view text) {
    for (const auto& [value, name] : kNames)
        if (name == text) return value;
    return std::nullopt;
}

void postRemoteEvent(RemoteEvent event) {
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
