#pragma once
// Addresses of the demo broadcaster's own resources, as its documents announce them.
// Every address is whole: the base address and the path.

#include <string>
#include <string_view>

namespace demo {

class DemoLinks {
public:
    DemoLinks(std::string base, std::string clipExtension);

    const std::string& base() const { return base_; } // "http://127.0.0.1:PORT/"
    const std::string& clipExtension() const { return clipExtension_; }
    // "demo/artwork/<kind>/<name>_<w>x<h>.<ext>"
    std::string artwork(std::string_view kind, std::string_view name, int width, int height,
                        std::string_view ext = "jpg") const;
    // "demo/pages/<kind>/<name>.html"
    std::string page(std::string_view kind, std::string_view name) const;
    // "demo/audio/<name>.<clip extension>": audio clips
    std::string audio(std::string_view name) const;
    // "demo/episodes/<name>.<clip extension>": podcast episode files
    std::string episode(std::string_view name) const;
    // "live/<channel slug>.<ext>"
    std::string stream(std::string_view channelSlug, std::string_view ext) const;

private:
    std::string base_;
    std::string clipExtension_;
};

} // namespace demo
