#pragma once
// A label that finds web addresses, and telephone numbers where the system can dial, in its text,
// shows them as underlined links and hands a tapped link to its handler.

#include "ui/Label.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

struct DetectedLink {
    size_t begin = 0; // byte range in the text
    size_t end = 0;
    std::string url; // "https://...", "http://www...." or "tel:+4722334455"
    bool operator==(const DetectedLink&) const = default;
};

// Web addresses ("http://", "https://", "www.") and, when withPhoneNumbers, numbers of at least
// eight digits (spaces, dashes and a leading "+" allowed inside).
std::vector<DetectedLink> detectLinks(std::string_view text, bool withPhoneNumbers);

class LinkLabel : public Label {
public:
    using LinkHandler = std::function<void(const std::string& url)>;

    explicit LinkLabel(const Rect& frame = {});
    std::string className() const override { return "LinkLabel"; }

    // Links open through this handler, or through the default one when none is set.
    void setLinkHandler(LinkHandler handler) { handler_ = std::move(handler); }
    static void setDefaultLinkHandler(LinkHandler handler);
    Color linkColor() const { return linkColor_; }
    void setLinkColor(const Color& color) { linkColor_ = color; }

    std::vector<DetectedLink> links() const;
    // The link under a point in the label's coordinates.
    std::optional<std::string> linkAt(Point point) const;

    void touchesEnded(const Touch& touch) override;
    void draw(cairo_t* cr) const override;

private:
    LinkHandler handler_;
    Color linkColor_ = Color::rgba8(0, 102, 204);
};

} // namespace ui
