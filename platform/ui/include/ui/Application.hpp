#pragma once
// Hands addresses that the app does not show itself to the system: web pages, mail, telephone and
// the other applications' schemes. Only schemes on the allow-list ever leave the process; everything else is
// refused with a log line, so an address from a remote document cannot start an arbitrary handler
// (file:, smb:, a custom scheme of some installed program).

#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace ui {

// The system side: opens an address in another program.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
    // Whether some program handles the scheme.
    virtual bool canOpenScheme(const std::string& scheme) = 0;
};

// Runs "xdg-open ADDRESS" with posix_spawn (no shell); scheme handlers are looked up with GIO.
class XdgUrlOpener : public UrlOpener {
public:
    bool open(const std::string& url) override;
    bool canOpenScheme(const std::string& scheme) override;
};

class Application {
public:
    static Application& shared();

    // Schemes that may go to the system, lower case.
    static const std::set<std::string, std::less<>>& allowedSchemes();

    // False (and a log line) for an address whose scheme is not allowed or that the opener refuses.
    bool openURL(const std::string& url);
    // Whether openURL could hand the address on: allowed scheme and a handler exists.
    bool canOpenURL(const std::string& url);

    // Tests install a fake; nullptr restores the xdg opener.
    void setOpener(std::shared_ptr<UrlOpener> opener);

private:
    Application();
    std::shared_ptr<UrlOpener> opener_;
};

// The lower-case scheme of an address, empty when it has none ("mailto:x" -> "mailto").
std::string urlScheme(std::string_view url);

} // namespace ui
