#pragma once
// What the host (a window, or the headless client) tells the app about its life and about play/pause
// requests from outside (keyboard media keys, desktop media controls). Hosts post them; screens and
// the application delegate observe them by name on the default notification centre, on the main loop.

#include <functional>
#include <optional>
#include <string_view>

namespace ui {

// Lifecycle notifications: the window gained or lost focus, was hidden or shown again, or is closing.
inline constexpr std::string_view kDidBecomeActive = "UIApplicationDidBecomeActiveNotification";
inline constexpr std::string_view kWillResignActive = "UIApplicationWillResignActiveNotification";
inline constexpr std::string_view kDidEnterBackground = "UIApplicationDidEnterBackgroundNotification";
inline constexpr std::string_view kWillEnterForeground = "UIApplicationWillEnterForegroundNotification";
inline constexpr std::string_view kWillTerminate = "UIApplicationWillTerminateNotification";

// Play/pause requests from outside the window's own views.
enum class RemoteEvent { Play, Pause, TogglePlayPause, Stop };

// Posted with userInfo {"event": toString(event)}.
inline constexpr std::string_view kRemoteControlEvent = "KRRemoteControlEventNotification";

std::string_view toString(RemoteEvent event);
std::optional<RemoteEvent> remoteEventFromString(std::string_view text);

// Posts kRemoteControlEvent from the main thread or any other (delivered on the main loop). A
// toggle leaves as a play or a pause when the app has said whether it plays (below), as desktop
// players answer a toggle: observers then see only the play or the pause.
void postRemoteEvent(RemoteEvent event);

// Whether what the listener hears plays, asked on the main thread for each toggle; an empty
// function (the start) lets toggles through as toggles. Main thread only.
void setRemoteTogglePlaying(std::function<bool()> playing);
} // namespace ui

namespace platform {
struct Notification;
}

namespace ui {
// The event a notification carries, if it is a well-formed remote control event.
std::optional<RemoteEvent> remoteEventOf(const platform::Notification& note);
} // namespace ui
