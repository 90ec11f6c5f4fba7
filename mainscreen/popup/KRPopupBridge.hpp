#pragma once
// The popup page bridge's texts: the page address the app sends, the commands pages send by
// navigating to the bridge scheme, who may send them, and the calls into the page's "zemu" object.
// Pure functions; any thread.

#include "ui/WebView.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A command's parameters, still percent-escaped as the page wrote them.
using KRBridgeParameters = std::map<std::string, std::string>;

struct KRBridgeCommand {
    std::string name; // the address's host part
    KRBridgeParameters parameters;
};

namespace KRPopupBridge {

inline constexpr const char* Scheme = "rorurudade";

// The page address with "platform=ios&appversion=VERSION" added to its query: after "&" when it
// has a query already, after "?" when it has none, before any fragment.
std::string pageAddress(const std::string& url, const std::string& version);

// Splits at every "&"; a part with "=" gives key (before the first "=") and value (after it, still
// escaped); parts without "=" are skipped; a later key replaces an earlier one.
KRBridgeParameters parseQueryString(std::string_view query);

// The command of a bridge address; nullopt for an address of any other scheme.
std::optional<KRBridgeCommand> parseCommand(const std::string& url);

// scheme://host[:port], lower case, the scheme's default port left out; empty when the address has
// no host.
std::string origin(const std::string& url);

// The commands that only stop, hide or withdraw something (the stream, the podcast, the spinner,
// the landscape allowance): whoever sends them, the listener loses nothing a tap does not give back.
bool cannotHarm(const KRBridgeCommand& command);

// Whether a bridge navigation may run: made by the main frame itself (not through a redirect, not
// by an inner frame, not as a new window), on a page of a trusted origin, asked by a document of a
// trusted origin when the engine names it. A main frame's navigation that an inner frame the
// listener touched may have made runs only the commands that cannot harm: the others need the
// listener's input seen landing in the page's own document. The trusted origins are those of the
// given addresses: the web host and the addresses the broadcaster names for its pages. A main frame
// that has gone on to another origin is refused. Otherwise why not, for the log line.
std::optional<std::string> refusal(const ui::NavigationRequest& request,
                                   const std::vector<std::string>& trustedAddresses);

// "zemu.togglePodcastButtonState(ID)" with the id as a JavaScript string literal, so that no id
// can end the string and run script of its own.
std::string togglePodcastCall(const std::string& podcastId);
inline constexpr const char* StopMediaCall = "zemu.stopMedia()";

} // namespace KRPopupBridge
