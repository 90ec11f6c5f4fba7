/*
 * Helpers for the popup web page's command channel. pageAddress adds the platform and app version
 * to a page URL. parseCommand turns a URL of the bridge scheme into a command: its host is the
 * name, its query the parameters. refusal decides whether a navigation may deliver a command and
 * names the reason when it may not, comparing addresses through origin. togglePodcastCall writes
 * the script call sent back to the page.
 */
#include "mainscreen/popup/KRPopupBridge.hpp"

#include "platform/Url.hpp"
#include "platform/Value.hpp"

#include <algorithm>

namespace KRPopupBridge {

std::string pageAddress(const std::string& url, const std::string& version) {
    const std::string added = "platform=ios&appversion=" + platform::escapeQueryComponent(version);
    // The added query goes before any fragment: "x?a=1#top" with version 2 becomes
    // "x?a=1&platform=ios&appversion=2#top".
    const size_t hash = url.find('#');
    const std::string head = url.substr(0, hash);
    const std::string fragment = hash == std::string::npos ? "" : url.substr(hash);
    const size_t question = head.find('?');
    std::string joined;
    if (question == std::string::npos)
        joined = head + "?" + added;
    else if (question + 1 == head.size() || head.back() == '&')
        joined = head + added; // "x?" and "x?a=1&" need no separator of their own
    else
        joined = head + "&" + added;
    return joined + fragment;
}

// Splits at each '&' and then at the first '=' of each part. Parts without '=' are dropped, values
// stay escaped, and a later key replaces an earlier one: "a=1&b&a=2=3" gives only a = "2=3". An
// empty query gives no parameters.
KRBridgeParameters parseQueryString(std::string_view query) {
    KRBridgeParameters parameters;
    while (true) {
        const size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        if (const size_t eq = part.find('='); eq != std::string_view::npos)
            parameters[std::string(part.substr(0, eq))] = std::string(part.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return parameters;
}

std::optional<KRBridgeCommand> parseCommand(const std::string& url) {
    auto parsed = platform::Url::parse(url);
    // Unparsable URLs and those of other schemes give no command.
    if (!parsed || parsed->scheme != Scheme) return std::nullopt;
    return KRBridgeCommand{parsed->host, parseQueryString(parsed->query)};
}

std::string origin(const std::string& url) {
    auto parsed = platform::Url::parse(url);
    if (!parsed || parsed->host.empty()) return {};
    std::string host = parsed->host;
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int defaultPort = parsed->scheme == "http" ? 80 : parsed->scheme == "https" ? 443 : -1;
    std::string text = parsed->scheme + "://" + host;
    if (parsed->port >= 0 && parsed->port != defaultPort) text += ":" + std::to_string(parsed->port);
    return text;
}

// Harmless commands are those that only pause, stop or show the spinner, plus enableVideoRotation
// unless its enable value is exactly "true".
bool cannotHarm(const KRBridgeCommand& command) {
    const std::string& name = command.name;
    if (name == "enableVideoRotation") {
        auto enable = command.parameters.find("enable");
        return enable == command.parameters.end() || enable->second != "true";
    }
    return name == "pausePodcast" || name == "pauseStream" || name == "stopStream" || name == "spinner";
}

std::optional<std::string> refusal(const ui::NavigationRequest& request,
                                   const std::vector<std::string>& trustedAddresses) {
    // Redirects and inner frames are refused first. A frame that may be main or inner passes only
    // with a harmless command. After that, the page's origin must match a trusted address's
    // origin, and so must the referrer's when there is one.
    if (request.redirect) return "sent through a redirect";
    if (request.frame == ui::NavigationFrame::Inner) return "sent by an inner frame";
    if (request.frame == ui::NavigationFrame::MainOrInner) {
        auto command = parseCommand(request.url);
        if (!command || !cannotHarm(*command)) return "may have been sent by an inner frame";
    }
    if (request.frame == ui::NavigationFrame::NewWindow) return "sent as a new window";
    if (request.frame != ui::NavigationFrame::Main && request.frame != ui::NavigationFrame::MainOrInner)
        return "sent by an unknown frame";
    // An address without an origin (none, about:blank, a file) trusts nothing.
    auto trusted = [&](const std::string& url) {
        const std::string candidate = origin(url);
        // Addresses are compared by origin, so paths and explicit default ports make no
        // difference.
        return !candidate.empty() && std::ranges::any_of(trustedAddresses, [&](const std::string& address) {
            return origin(address) == candidate;
        });
    };
    if (!trusted(request.pageUrl)) return "sent by a page of another origin";
    if (!request.referrer.empty() && !trusted(request.referrer))
        return "asked by a document of another origin";
    return std::nullopt;
}

std::string togglePodcastCall(const std::string& podcastId) {
    // The id is written as a JSON string, so any quotes in it stay inside the argument: id abc
    // gives zemu.togglePodcastButtonState("abc").
    return "zemu.togglePodcastButtonState(" + platform::Value(podcastId).toJson() + ")";
}

} // namespace KRPopupBridge
