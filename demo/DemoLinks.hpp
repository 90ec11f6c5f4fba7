#pragma once
// Addresses of the demo broadcaster's own resources, as its documents announce them.
// Every address is whole: the base address and the path.

#include <string>
#include <string_view>

namespace demo {

class DemoLinks {
public:
    // pagesBase: where the popup pages are served ("": at base); partnerBase: a partner's site that
    // the podcast pages link to ("": none).
    DemoLinks(std::string base, std::string clipExtension, std::string pagesBase = {},
              std::string partnerBase = {});

    const std::string& base() const { return base_; } // "http://127.0.0.1:PORT/"
    const std::string& clipExtension() const { return clipExtension_; }
    // "demo/artwork/<kind>/<name>_<w>x<h>.<ext>"
    std::string artwork(std::string_view kind, std::string_view name, int width, int height,
                        std::string_view ext = "jpg") const;
    // "demo/pages/<kind>/<name>.html"
    std::string page(std::string_view kind, std::string_view name) const;
    // The same path on the popup pages' own server: a channel's navigation pages, an episode's info page.
    std::string popupPage(std::string_view kind, std::string_view name) const;
    const std::string& partnerBase() const { return partnerBase_; }
    // "demo/audio/<name>.<clip extension>": audio clips
    std::string audio(std::string_view name) const;
    // "demo/episodes/<name>.<clip extension>": podcast episode files
    std::string episode(std::string_view name) const;
    // "live/<channel slug>.<ext>"
    std::string stream(std::string_view channelSlug, std::string_view ext) const;

private:
    std::string base_;
    std::string pagesBase_;
    std::string partnerBase_;
    std::string clipExtension_;
};

} // namespace demo
