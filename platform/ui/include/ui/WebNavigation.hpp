#pragma once
// What a web view and its page engine tell each other about navigations and scripts; the engine's
// module (platform/host/web) uses these without the view toolkit.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5
};

// Where a navigation comes from, as far as the engine can tell.
enum class NavigationFrame {
    Main,  // the page itself (or the view's own load)
    Inner, // an inner frame (iframe) of the page, also when it sends the page itself elsewhere
    // The page's own frame is sent, but an inner frame the user has touched may be the one that
    // sent it: no input of the user's was seen landing in the page's own document since then.
    MainOrInner,
    NewWindow, // a window the page asked to open
    Unknown    // the engine could not tell
};

struct NavigationRequest {
    std::string url;
    NavigationType type = NavigationType::Other;
    NavigationFrame frame = NavigationFrame::Main;
    // The address of the page in the main frame when the navigation was asked.
    std::string pageUrl;
    // The address (or origin) of the document that asked, when the engine knows it.
    std::string referrer;
    // The address was reached through a redirect of another load, not asked for by any document.
    bool redirect = false;
};

// A script's result as text (strings as they are, other values as JSON, empty for undefined and
// null); nullopt when the script failed. Not run when the view went away first.
using ScriptCompletion = std::function<void(std::optional<std::string>)>;

// The event a page's main frame dispatches to send a bridge address as a message (see WebView).
inline constexpr std::string_view BridgeMessageEvent = "appbridge";

} // namespace ui
