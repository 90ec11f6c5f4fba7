/*
 * Wraps a Pango layout that measures, hit-tests and draws text in points. Each thread gets its own
 * context, with hinting off and 72 dpi, so one Pango unit maps straight to points. Before layout,
 * the text is made valid UTF-8, capped in size, and given zero-width spaces inside long
 * unbreakable runs. The layout therefore holds a set text that differs from the given one.
 * setOffset and givenOffset translate byte offsets between the two for callers that deal only in
 * given offsets. Line limits, truncation and alignment are fixed at construction, and size and
 * draw cover only the lines within the limit.
 */
#include "ui/TextLayout.hpp"

#include "gfx/Cairo.hpp"
#include "gfx/CairoSave.hpp"

#include <algorithm>
#include <cmath>
#include <pango/pangocairo.h>
#include <string>
#include <string_view>

namespace ui {

namespace {

// Pango font maps and contexts are not shared between threads; each thread gets its own.
PangoContext* threadContext() {
    struct Holder {
        PangoContext* context = nullptr;
        ~Holder() {
            // The thread_local holder unrefs the thread's context when that thread exits.
            if (context) g_object_unref(context);
        }
    };
    thread_local Holder holder;
    if (!holder.context) {
        holder.context = pango_font_map_create_context(pango_cairo_font_map_get_default());
        // At 72 dpi a font's point size equals its size in drawing units.
        pango_cairo_context_set_resolution(holder.context, 72.0);
        gfx::CairoFontOptions options(cairo_font_options_create());
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(holder.context, options);
        // With hinting and glyph rounding off, measured widths do not snap to whole pixels.
        pango_context_set_round_glyph_positions(holder.context, FALSE);
    }
    return holder.context;
}

PangoEllipsizeMode ellipsizeFor(LineBreakMode mode) {
    switch (mode) {
    case LineBreakMode::TruncateHead:
        return PANGO_ELLIPSIZE_START;
    case LineBreakMode::TruncateTail:
        return PANGO_ELLIPSIZE_END;
    case LineBreakMode::TruncateMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    default:
        // CharWrap, WordWrap, Clip and any other mode mean no ellipsis.
        return PANGO_ELLIPSIZE_NONE;
    }
}

double units(int pangoUnits) {
    // PANGO_SCALE is 1024 units per point, so 2048 gives 2.0.
    return static_cast<double>(pangoUnits) / PANGO_SCALE;
}

// Pango ends a line inside a run without break opportunities by measuring ever shorter parts of
// the rest of the run: quadratic in the run's length (a 100 KB word costs seconds). A run longer
// than LongRun characters gets a zero-width space every BreakSpacing characters: lines then end
// there, at most a few characters short of where a character break would end them.
constexpr std::size_t LongRun = 64, BreakSpacing = 8;
constexpr std::string_view ZeroWidthSpace = "\u200B";
constexpr std::string_view Ellipsis = "\u2026";

bool breaksAround(gunichar c) {
    // Characters where a line may already break reset the run count. The zero-width space is
    // included, so inserted ones count as breaks too.
    return g_unichar_isspace(c) || c == 0x200B || c == '-' ||
           g_unichar_break_type(c) == G_UNICODE_BREAK_IDEOGRAPHIC;
}

// Valid UTF-8 of at most MaxTextBytes; the positions (in it) before which a break is inserted.
std::string boundedText(std::string_view text, std::vector<std::size_t>& breaks) {
    std::string valid(text);
    if (!g_utf8_validate(valid.data(), static_cast<gssize>(valid.size()), nullptr)) {
        // Invalid sequences are replaced with replacement characters, which can make the text
        // longer than the input.
        gchar* fixed = g_utf8_make_valid(valid.data(), static_cast<gssize>(valid.size()));
        valid = fixed;
        g_free(fixed);
    }
    if (valid.size() > TextLayout::MaxTextBytes) {
        // Room is left for the 3-byte ellipsis, and cut steps back to a lead byte so no character
        // is split. The result is therefore at most MaxTextBytes.
        std::size_t cut = TextLayout::MaxTextBytes - Ellipsis.size();
        while (cut > 0 && (static_cast<unsigned char>(valid[cut]) & 0xC0) == 0x80)
            --cut;
        valid.resize(cut);
        valid += Ellipsis;
    }
    std::size_t run = 0;
    for (const char* at = valid.data(); at < valid.data() + valid.size(); at = g_utf8_next_char(at)) {
        const gunichar c = g_utf8_get_char(at);
        run = breaksAround(c) ? 0 : run + 1;
        // Breaks go before the 65th character of a run and then every 8 more: at run lengths 65,
        // 73, 81 and so on. Offsets are recorded in the valid text and in ascending order.
        if (run > LongRun && (run - LongRun) % BreakSpacing == 1)
            breaks.push_back(std::size_t(at - valid.data()));
    }
    if (breaks.empty()) return valid;
    std::string set;
    set.reserve(valid.size() + breaks.size() * ZeroWidthSpace.size());
    std::size_t from = 0;
    for (std::size_t at : breaks) {
        // Each space goes before the byte at its break offset. With breaks at 100 and 120, bytes
        // 100 and 120 of the valid text end up at 103 and 126 in the set text.
        set.append(valid, from, at - from);
        set += ZeroWidthSpace;
        from = at;
    }
    set.append(valid, from);
    return set;
}

} // namespace

TextLayout::TextLayout(std::string_view text, const Font& font, double width, int numberOfLines,
                       LineBreakMode lineBreak, TextAlignment alignment)
    : layout_(pango_layout_new(threadContext()))
    , numberOfLines_(numberOfLines > 0 ? numberOfLines : 0) {
    // Pango wants valid UTF-8; text from documents may not be.
    const std::string valid = boundedText(text, breaks_);
    pango_layout_set_text(layout_, valid.data(), static_cast<int>(valid.size()));
    PangoFontDescription* description = font.pangoDescription();
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);

    bool wraps = width > 0 && numberOfLines_ != 1;
    // A width is set only when wrapping or ellipsizing needs one. A single unlimited-width line,
    // as used by singleLineWidth, keeps its natural width.
    if (width > 0 && (wraps || (numberOfLines_ > 0 && ellipsizeFor(lineBreak) != PANGO_ELLIPSIZE_NONE)))
        pango_layout_set_width(layout_, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout_,
                          lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    if (lineBreak == LineBreakMode::CharWrap) {
        // Text broken anywhere is an address or a name: a hyphen at the break would read as part of it.
        PangoAttrList* list = pango_attr_list_new();
        pango_attr_list_insert(list, pango_attr_insert_hyphens_new(FALSE));
        pango_layout_set_attributes(layout_, list);
        pango_attr_list_unref(list);
    }
    // Truncation applies to the last of a limited number of lines; unlimited text wraps and is
    // clipped by whoever draws it.
    PangoEllipsizeMode ellipsize =
        numberOfLines_ > 0 && width > 0 ? ellipsizeFor(lineBreak) : PANGO_ELLIPSIZE_NONE;
    pango_layout_set_ellipsize(layout_, ellipsize);
    // A negative height tells Pango to keep at most that many lines and ellipsize the last one.
    if (ellipsize != PANGO_ELLIPSIZE_NONE) pango_layout_set_height(layout_, -numberOfLines_);
    switch (alignment) {
    case TextAlignment::Center:
        pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER);
        break;
    case TextAlignment::Right:
        pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT);
        break;
    // Justified text keeps Pango's default left alignment and stretches the full lines.
    case TextAlignment::Justified:
        pango_layout_set_justify(layout_, TRUE);
        break;
    default:
        break;
    }
}

TextLayout::~TextLayout() {
    g_object_unref(layout_);
}

void TextLayout::setLineHeightMultiple(double multiple) {
    // Non-positive multiples become 0, which Pango treats as no line-spacing factor.
    pango_layout_set_line_spacing(layout_, static_cast<float>(multiple > 0 ? multiple : 0));
}

std::size_t TextLayout::setOffset(std::size_t givenOffset) const {
    // Every break at or before the offset adds one space. With breaks {100}, given 99 stays 99 and
    // given 100 becomes 103, just past the space.
    const auto before = std::upper_bound(breaks_.begin(), breaks_.end(), givenOffset) - breaks_.begin();
    return givenOffset + static_cast<std::size_t>(before) * ZeroWidthSpace.size();
}

// Walks the breaks in order. An offset inside an inserted space maps to that break's offset; any
// other offset loses the spaces before it.
std::size_t TextLayout::givenOffset(std::size_t setOffset) const {
    std::size_t inserted = 0;
    for (std::size_t at : breaks_) {
        const std::size_t placed = at + inserted; // where this break's space begins in the set text
        if (setOffset < placed) break;
        // Example with breaks {100, 120}: set 101 falls in the first space and gives 100, set 125
        // falls in the second and gives 120, and set 130 gives 130 - 6 = 124.
        if (setOffset < placed + ZeroWidthSpace.size()) return at;
        inserted += ZeroWidthSpace.size();
    }
    return setOffset - inserted;
}

void TextLayout::markRanges(const std::vector<std::pair<size_t, size_t>>& ranges, const Color& color) {
    PangoAttrList* kept = pango_layout_get_attributes(layout_);
    // Existing attributes are copied, so the no-hyphen attribute set for CharWrap survives.
    PangoAttrList* list = kept ? pango_attr_list_copy(kept) : pango_attr_list_new();
    // The colour's alpha is not used. Each channel is clamped to 0 to 1 and scaled to Pango's
    // 16-bit range.
    auto channel = [](double v) { return static_cast<guint16>(std::clamp(v, 0.0, 1.0) * 65535); };
    for (const auto& [first, second] : ranges) {
        PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        PangoAttribute* foreground =
            pango_attr_foreground_new(channel(color.red), channel(color.green), channel(color.blue));
        for (PangoAttribute* a : {underline, foreground}) {
            // Ranges are given-text byte offsets, half-open, and are moved to set-text offsets.
            a->start_index = static_cast<guint>(setOffset(first));
            a->end_index = static_cast<guint>(setOffset(second));
            pango_attr_list_insert(list, a);
        }
    }
    pango_layout_set_attributes(layout_, list);
    pango_attr_list_unref(list);
}

std::optional<size_t> TextLayout::indexAt(Point point) const {
    int index = 0, trailing = 0;
    // Pango reports false when the point is outside the text. That becomes no index, even though
    // Pango also picks a nearest one.
    if (!pango_layout_xy_to_index(layout_, static_cast<int>(point.x * PANGO_SCALE),
                                  static_cast<int>(point.y * PANGO_SCALE), &index, &trailing))
        return std::nullopt;
    return givenOffset(static_cast<size_t>(index));
}

int TextLayout::lineCount() const {
    int lines = pango_layout_get_line_count(layout_);
    // Lines Pango laid out beyond the limit are not counted.
    return numberOfLines_ > 0 && lines > numberOfLines_ ? numberOfLines_ : lines;
}

double TextLayout::shownHeight() const {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    int total = pango_layout_get_line_count(layout_);
    // With no limit, or no lines over it, the whole logical height is shown.
    if (numberOfLines_ == 0 || total <= numberOfLines_) return units(logical.height);
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    for (int i = 1; i < numberOfLines_; ++i)
        pango_layout_iter_next_line(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    return units(y1);
}

Size TextLayout::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    double width = units(logical.width);
    // When lines beyond the limit exist, only the shown lines count toward the width.
    if (numberOfLines_ > 0 && pango_layout_get_line_count(layout_) > numberOfLines_) {
        width = 0;
        for (int i = 0; i < numberOfLines_; ++i) {
            PangoRectangle line;
            pango_layout_line_get_extents(pango_layout_get_line_readonly(layout_, i), nullptr, &line);
            width = std::max(width, units(line.width));
        }
    }
    // The small tolerance stops float noise from adding a whole point: 20.0000001 rounds up to 20,
    // not 21.
    return {std::ceil(width - 1e-6), std::ceil(shownHeight() - 1e-6)};
}

void TextLayout::draw(cairo_t* cr, Point origin, const Color& color) const {
    gfx::CairoSave saved(cr);
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    if (numberOfLines_ > 0) {
        double width = pango_layout_get_width(layout_) > 0 ? units(pango_layout_get_width(layout_)) : 1e6;
        // Only lines past the limit are clipped away. The wide horizontal margin leaves alignment
        // offsets and glyph overhang untouched.
        cairo_rectangle(cr, origin.x - 1e5, origin.y, width + 2e5, shownHeight());
        cairo_clip(cr);
    }
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout_);
}

Size measureText(std::string_view text, const Font& font, double width, int numberOfLines,
                 LineBreakMode lineBreak) {
    return TextLayout(text, font, width, numberOfLines, lineBreak).size();
}

double singleLineWidth(std::string_view text, const Font& font) {
    // One line with Clip sets no width, so the measured width is the text's natural width.
    return TextLayout(text, font, UnboundedWidth, 1, LineBreakMode::Clip).size().width;
}

std::size_t fittingLength(std::string_view text, const Font& font, Size box) {
    // The text is laid out with no line limit at the box width, and lines are counted while their
    // bottom fits in the box height.
    TextLayout layout(text, font, box.width, 0, LineBreakMode::WordWrap);
    PangoLayoutIter* iter = pango_layout_get_iter(layout.pango());
    std::size_t fits = 0;
    do {
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        // If even the first line is too tall, fits stays 0.
        if (units(y1) > box.height + 1e-6) break;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        // The end of each fitting line is turned back into a given-text offset, so inserted spaces
        // are not counted.
        fits = layout.givenOffset(static_cast<std::size_t>(line->start_index + line->length));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    // Invalid UTF-8 was replaced before layout; never report more than the text holds.
    return std::min(fits, text.size());
}

} // namespace ui
