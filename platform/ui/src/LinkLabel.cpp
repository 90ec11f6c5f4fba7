/*
 * Finds web addresses and phone numbers in text and makes them tappable inside a label.
 * `detectLinks` scans the text once from left to right, returning byte ranges paired with the URL
 * to open. `LinkLabel` runs this detection again on every draw and every touch, so its links
 * always follow the current text. A touch is mapped to a character index through a text layout,
 * and the URL is handed to the label's own handler or to the process-wide default. Phone numbers
 * are detected only when the application can open "tel:" URLs.
 */
#include "ui/LinkLabel.hpp"

#include "ui/Application.hpp"
#include "ui/Touch.hpp"

#include <cctype>
#include <cstring>

namespace ui {

namespace {

LinkLabel::LinkHandler& defaultHandler() {
    static LinkLabel::LinkHandler handler;
    return handler;
}

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Compares text case-insensitively against `prefix`, which must already be lowercase.
bool startsWithAt(std::string_view text, size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    return true;
}

// A web address runs to the next blank or quote; closing punctuation at its end belongs to the text.
size_t webAddressEnd(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && !isSpace(text[end]) && !std::strchr("<>\"'", text[end]))
        ++end;
    while (end > at && std::strchr(".,;:!?)]}", text[end - 1]))
        --end;
    return end;
}

} // namespace

std::vector<DetectedLink> detectLinks(std::string_view text, bool withPhoneNumbers) {
    std::vector<DetectedLink> links;
    size_t i = 0;
    while (i < text.size()) {
        // A link may start only at the beginning of the text or after a blank, '(' or a quote, so
        // "xwww.a.b" is not taken.
        bool wordStart = i == 0 || isSpace(text[i - 1]) || std::strchr("(\"'", text[i - 1]);
        if (wordStart && (startsWithAt(text, i, "http://") || startsWithAt(text, i, "https://") ||
                          startsWithAt(text, i, "www."))) {
            size_t end = webAddressEnd(text, i);
            std::string url(text.substr(i, end - i));
            if (startsWithAt(url, 0, "www.")) url = "http://" + url;
            if (end - i > 4) {
                links.push_back({i, end, url});
                i = end;
                continue;
            }
        }
        if (withPhoneNumbers && wordStart &&
            (isDigit(text[i]) || (text[i] == '+' && i + 1 < text.size() && isDigit(text[i + 1])))) {
            size_t end = i;
            std::string number;
            // Collects digits, with spaces and hyphens between them and a '+' only in first place;
            // `number` keeps only the '+' and the digits.
            while (end < text.size() && (isDigit(text[end]) || text[end] == ' ' || text[end] == '-' ||
                                         (end == i && text[end] == '+'))) {
                if (isDigit(text[end]) || text[end] == '+') number += text[end];
                ++end;
            }
            // Trailing spaces and hyphens are dropped from the range, so "call 0301234567 - now"
            // ends the link after the last 7.
            while (end > i && !isDigit(text[end - 1]))
                --end;
            bool wholeWord = end == text.size() || !std::isalnum(static_cast<unsigned char>(text[end]));
            // Counts digits without the '+'. For example, "+49 30 1234567" has 11 digits and
            // becomes "tel:+49301234567".
            size_t digits = number.size() - (number.starts_with('+') ? 1 : 0);
            if (digits >= 8 && digits <= 15 && wholeWord) {
                links.push_back({i, end, "tel:" + number});
                i = end;
                continue;
            }
            // A rejected run is skipped as a whole, so digits inside it are not retried as new
            // starts; the index always advances by at least 1.
            i = std::max(end, i + 1);
            continue;
        }
        ++i;
    }
    return links;
}

LinkLabel::LinkLabel(const Rect& frame)
    : Label(frame) {
    setUserInteractionEnabled(true);
    setNumberOfLines(0);
    setLineBreakMode(LineBreakMode::WordWrap);
}

void LinkLabel::setDefaultLinkHandler(LinkHandler handler) {
    defaultHandler() = std::move(handler);
}

std::vector<DetectedLink> LinkLabel::links() const {
    // Opening "tel:0" serves as the test for whether phone numbers should be detected at all.
    return detectLinks(text(), Application::shared().canOpenURL("tel:0"));
}

std::optional<std::string> LinkLabel::linkAt(Point point) const {
    auto found = links();
    if (found.empty()) return std::nullopt;
    // The layout is built from the label's own text settings and width, so the touch is mapped to
    // the same glyphs that are drawn.
    TextLayout layout(text(), font(), bounds().width(), numberOfLines(), lineBreakMode(), textAlignment());
    Point origin = textOrigin(layout);
    auto index = layout.indexAt({point.x - origin.x, point.y - origin.y});
    if (!index) return std::nullopt;
    for (const auto& link : found)
        if (*index >= link.begin && *index < link.end) return link.url;
    return std::nullopt;
}

void LinkLabel::touchesEnded(const Touch& touch) {
    auto url = linkAt(touch.locationIn(this));
    if (!url) return;
    // The label's own handler takes precedence over the default; without either, the tap is
    // ignored.
    LinkHandler handler = handler_ ? handler_ : defaultHandler();
    if (handler) handler(*url);
}

// Colours each detected range with `linkColor_` within the label's normal text drawing.
void LinkLabel::draw(cairo_t* cr) const {
    auto found = links();
    drawText(cr, [&](TextLayout& layout) {
        std::vector<std::pair<size_t, size_t>> ranges;
        for (const auto& link : found)
            ranges.emplace_back(link.begin, link.end);
        if (!ranges.empty()) layout.markRanges(ranges, linkColor_);
    });
}

} // namespace ui
