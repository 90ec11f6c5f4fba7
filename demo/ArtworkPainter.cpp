/*
 * Draws one picture for an ArtworkSpec on an ARGB32 Cairo surface and encodes it as PNG or JPEG,
 * and reports how a line of text would be broken in such a picture. paintArtwork picks a recipe by
 * style from small painters: gradients, circles, badge, portrait and weather shapes, and centred
 * text. Every colour and shape comes from the spec's seed, so the same spec always gives the same
 * picture. Text goes through fittedLayout, which both drawing and textLines use, so the lines
 * textLines reports are the lines the pictures show. Both entry points hold one process-wide lock
 * for all their Pango and Cairo work.
 */
#include "demo/ArtworkPainter.hpp"

#include "gfx/Cairo.hpp"
#include "gfx/CairoSave.hpp"
#include "gfx/WordsThatFit.hpp"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <mutex>
#include <pango/pangocairo.h>
#include <turbojpeg.h>

namespace demo {

namespace {

struct Rgb {
    double r, g, b;
};

// Hue h wraps into [0, 1) and picks one of six sectors. For example, hsv(0.5, s, v) gives h = 3, i
// = 3 and f = 0, so q = v and the result is (p, v, v), a cyan.
Rgb hsv(double h, double s, double v) {
    h = std::fmod(h, 1.0) * 6;
    int i = static_cast<int>(h);
    double f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

// Takes the 16 bits of seed starting at bit shift and maps them onto [0, 1]. For example, a seed
// of 0x8000 at shift 0 gives 32768 / 65535, about 0.5.
double unit(std::uint64_t seed, int shift) {
    return static_cast<double>((seed >> shift) & 0xffff) / 65535.0;
}

// A diagonal wash from the top-left to the bottom-right corner. Its second colour is shifted in
// hue by 0.12 to 0.32 and is darker, at 55% of value.
void gradient(cairo_t* cr, const ArtworkSpec& s, double value) {
    double hue = unit(s.seed, 0);
    Rgb a = hsv(hue, 0.55, value), b = hsv(hue + 0.12 + 0.2 * unit(s.seed, 16), 0.7, value * 0.55);
    gfx::CairoPattern pattern(cairo_pattern_create_linear(0, 0, s.width, s.height));
    cairo_pattern_add_color_stop_rgb(pattern, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(pattern, 1, b.r, b.g, b.b);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
}

// A pale wash of the picture's hue: what the screens draw dark text and title colours over.
void lightGradient(cairo_t* cr, const ArtworkSpec& s, double width) {
    // The same base hue as gradient() and badge(), so the wash matches the channel's badge colour.
    double hue = unit(s.seed, 0);
    Rgb a = hsv(hue, 0.12, 0.98), b = hsv(hue + 0.08, 0.22, 0.9);
    gfx::CairoPattern pattern(cairo_pattern_create_linear(0, 0, width, s.height));
    cairo_pattern_add_color_stop_rgb(pattern, 0, a.r, a.g, a.b);
    cairo_pattern_add_color_stop_rgb(pattern, 1, b.r, b.g, b.b);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
}

// Each circle draws on its own key mixed from the seed and its index, so one seed always gives the
// same set of circles.
void circles(cairo_t* cr, const ArtworkSpec& s, int count, double alpha) {
    double size = std::min(s.width, s.height);
    for (int i = 0; i < count; ++i) {
        std::uint64_t k =
            s.seed * 6364136223846793005ULL + static_cast<std::uint64_t>(i) * 1442695040888963407ULL;
        // Centres fall anywhere in the picture. Radii run from 10% to 45% of the shorter side, so
        // circles may spill over the edges and are clipped there.
        double x = unit(k, 3) * s.width, y = unit(k, 19) * s.height, r = size * (0.1 + 0.35 * unit(k, 35));
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        // Each circle's opacity is between 40% and 100% of alpha.
        cairo_set_source_rgba(cr, 1, 1, 1, alpha * (0.4 + 0.6 * unit(k, 47)));
        cairo_fill(cr);
    }
}

// One font map for the process, used under the painting lock: Pango's default map is made per
// thread, and each worker thread would set up (and tear down) fonts of its own.
PangoFontMap* fontMap() {
    // The function-local static is made once, on first use, and kept for the life of the process.
    static PangoFontMap* map = pango_cairo_font_map_new();
    return map;
}

// The line set in the box (width, band), as large as it fits: smaller until every word fits a line
// (lines break between words only) and the lines fit the band; at the smallest size a word still
// too long ends in an ellipsis.
PangoLayout* fittedLayout(PangoContext* context, const std::string& line, double width, double band,
                          bool bold) {
    // The caller owns the returned layout and must release it with g_object_unref.
    auto* layout = pango_layout_new(context);
    // One line of text as it would be set, for the words' widths.
    auto* measuring = pango_layout_new(context);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    const double lineWidth = width * 0.86;
    // The text is wrapped within 86% of the box's width. textIn's 7% left offset centres this
    // column in the box.
    pango_layout_set_width(layout, static_cast<int>(lineWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    const gfx::LineWidth measure = [measuring](std::string_view text) {
        pango_layout_set_text(measuring, text.data(), static_cast<int>(text.size()));
        int w = 0;
        pango_layout_get_pixel_size(measuring, &w, nullptr);
        return double(w);
    };
    // The size starts at 80% of the band and shrinks by 15% per step while it stays at least 4 px.
    // For a band of 50 the sizes are 40, 34, 28.9, and so on. If no size fits, the layout keeps
    // the last size tried.
    for (double px = band * 0.8; px >= 4; px *= 0.85) {
        auto* font = pango_font_description_from_string(bold ? "DejaVu Sans Bold" : "DejaVu Sans");
        pango_font_description_set_absolute_size(font, px * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_set_font_description(measuring, font);
        pango_font_description_free(font);
        const std::string fitted = gfx::withWordsThatFit(line, lineWidth, measure);
        pango_layout_set_text(layout, fitted.c_str(), -1);
        // If a word had to be shortened and a smaller size is still allowed, the shortened text is
        // rejected and the next, smaller size is tried. Only the last size accepts an ellipsis.
        if (fitted != line && px * 0.85 >= 4) continue;
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        // Accepts the size once the wrapped block fits the band's height and 90% of the box's
        // width.
        if (h <= band && w <= width * 0.9) break;
    }
    g_object_unref(measuring);
    return layout;
}

// Text centred in the box (left, top, width, band), shrunk until it fits.
void textIn(cairo_t* cr, const std::string& line, double left, double top, double width, double band,
            bool bold) {
    // Lines that are empty or boxes under 4 px are skipped. This matches the 4 px floor in
    // fittedLayout.
    if (line.empty() || band < 4 || width < 4) return;
    PangoContext* context = pango_font_map_create_context(fontMap());
    // Brings the context in line with the target's transform and font options before the text is
    // laid out for it.
    pango_cairo_update_context(cr, context);
    auto* layout = fittedLayout(context, line, width, band, bold);
    g_object_unref(context);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // When even the smallest size is taller than the band, (band - h) is negative and the text
    // starts above top.
    double x = left + width * 0.07, y = top + (band - h) / 2;
    // First a 45% black copy, offset by 1.5 px down and right, as a shadow. Then the white text
    // goes over it, so it stays readable on both light and dark areas.
    cairo_move_to(cr, x + 1.5, y + 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    pango_cairo_show_layout(cr, layout);
    cairo_move_to(cr, x, y);
    cairo_set_source_rgb(cr, 1, 1, 1);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

// Text centred in the band [top, top + band) of the whole picture.
void text(cairo_t* cr, const ArtworkSpec& s, const std::string& line, double top, double band, bool bold) {
    textIn(cr, line, 0, top, s.width, band, bold);
}

void portrait(cairo_t* cr, const ArtworkSpec& s) {
    // The head is a circle centred at 38% of the height, with a radius of 17% of the shorter side.
    double cx = s.width / 2.0, size = std::min(s.width, s.height);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_arc(cr, cx, s.height * 0.38, size * 0.17, 0, 2 * M_PI);
    cairo_fill(cr);
    {
        // The path keeps the ellipse; the fill must not be scaled with it.
        gfx::CairoSave saved(cr);
        cairo_translate(cr, cx, s.height * 0.38 + size * 0.5);
        cairo_scale(cr, size * 0.34, size * 0.28);
        // With y pointing down, the arc from π to 2π runs over the top. It gives the upper half of
        // an ellipse, 0.34 by 0.28 of the shorter side, under the head. The fill closes it along
        // its flat bottom.
        cairo_arc(cr, 0, 0, 1, M_PI, 2 * M_PI);
    }
    cairo_fill(cr);
}

void weather(cairo_t* cr, const ArtworkSpec& s) {
    double size = std::min(s.width, s.height);
    gfx::CairoPattern sky(cairo_pattern_create_linear(0, 0, 0, s.height));
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.25, 0.55, 0.9);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.7, 0.85, 1.0);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1.0, 0.85, 0.3);
    cairo_arc(cr, s.width * 0.62, s.height * 0.36, size * 0.16, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Three white circles at 52% of the height, overlapping into one cloud that sits partly over
    // the sun.
    for (auto [dx, r] : {std::pair{-0.12, 0.1}, {0.0, 0.14}, {0.13, 0.09}}) {
        cairo_arc(cr, s.width * (0.45 + dx), s.height * 0.52, size * r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// The channel's rounded badge filling the box (x, y, w, h).
void badge(cairo_t* cr, const ArtworkSpec& s, double x, double y, double w, double h) {
    Rgb c = hsv(unit(s.seed, 0), 0.6, 0.85);
    // Corner radius is 20% of the shorter side. The four quarter arcs go clockwise from the
    // top-right corner.
    double r = std::min(w, h) * 0.2;
    // Starts a fresh sub-path so that no line is drawn from a current point left by earlier
    // drawing to the first arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.92);
    cairo_fill(cr);
}

void logo(cairo_t* cr, const ArtworkSpec& s) {
    badge(cr, s, 0, 0, s.width, s.height);
}

// The badge takes the upper left; the lower right stays plain for the client's right-aligned lines.
void drawerRow(cairo_t* cr, const ArtworkSpec& s) {
    lightGradient(cr, s, s.width);
    // For the 368 by 174 drawer picture this gives a margin of 17.4, a badge 154.56 wide and 73.08
    // high.
    const double x = s.height * 0.1, y = s.height * 0.1, w = s.width * 0.42, h = s.height * 0.42;
    badge(cr, s, x, y, w, h);
    // The title takes the badge's upper half and the subtitle a third of it below.
    textIn(cr, s.title, x, y + h * 0.08, w, h * 0.5, true);
    textIn(cr, s.subtitle, x, y + h * 0.58, w, h * 0.34, false);
}

std::vector<std::uint8_t> png(cairo_surface_t* surface) {
    std::vector<std::uint8_t> out;
    // Cairo calls this for each chunk of PNG data. The chunk is appended to the vector passed as
    // closure.
    auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    // On a failed write the partial bytes are dropped, so callers see an empty result.
    if (cairo_surface_write_to_png_stream(surface, write, &out) != CAIRO_STATUS_SUCCESS) out.clear();
    return out;
}

std::vector<std::uint8_t> jpeg(cairo_surface_t* surface, int width, int height) {
    // The pending drawing must reach the pixel memory before TurboJPEG reads it directly.
    cairo_surface_flush(surface);
    // The compressor is released by tjDestroy on every return path.
    std::unique_ptr<void, decltype(&tjDestroy)> compressor(tjInitCompress(), tjDestroy);
    if (!compressor) return {};
    unsigned char* data = nullptr;
    unsigned long size = 0;
    // Cairo's ARGB32 is BGRA in memory on little-endian machines.
    int failed = tjCompress2(compressor.get(), cairo_image_surface_get_data(surface), width,
                             cairo_image_surface_get_stride(surface), height, TJPF_BGRX, &data, &size,
                             TJSAMP_420, 85, TJFLAG_FASTDCT);
    std::vector<std::uint8_t> out;
    if (!failed) out.assign(data, data + size);
    tjFree(data);
    return out;
}

// Fontconfig and Pango keep process-wide state; one picture at a time, whichever server asks.
std::mutex& paintingLock() {
    // Both paintArtwork and textLines take this lock. The helpers they call never take it, so it
    // is never locked twice on one thread.
    static std::mutex painting;
    return painting;
}

} // namespace

std::vector<std::uint8_t> paintArtwork(const ArtworkSpec& s) {
    std::lock_guard lock(paintingLock());
    gfx::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, s.width, s.height));
    // When Cairo cannot make the surface, for example for an unusable size, the result is empty
    // rather than a broken image.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
    gfx::CairoContext cr(surface);
    // Text bands are fractions of the height. For a 300 px high cover the title band starts at 150
    // and is 66 high, and the subtitle band starts at 216 and is 36 high.
    double h = s.height;
    switch (s.style) {
    case ArtworkStyle::Cover:
        gradient(cr, s, 0.9);
        circles(cr, s, 7, 0.12);
        text(cr, s, s.title, h * 0.5, h * 0.22, true);
        text(cr, s, s.subtitle, h * 0.72, h * 0.12, false);
        break;
    case ArtworkStyle::Portrait:
        gradient(cr, s, 0.75);
        portrait(cr, s);
        text(cr, s, s.title, h * 0.82, h * 0.14, true);
        break;
    case ArtworkStyle::Logo:
        logo(cr, s);
        text(cr, s, s.title, h * 0.12, h * 0.5, true);
        text(cr, s, s.subtitle, h * 0.62, h * 0.28, false);
        break;
    case ArtworkStyle::Wallpaper:
        lightGradient(cr, s, s.width);
        circles(cr, s, 14, 0.25);
        break;
    case ArtworkStyle::Weather:
        weather(cr, s);
        text(cr, s, s.title, h * 0.74, h * 0.18, true);
        break;
    case ArtworkStyle::DrawerRow:
        drawerRow(cr, s);
        break;
    case ArtworkStyle::Card:
        gradient(cr, s, 0.8);
        circles(cr, s, 4, 0.1);
        text(cr, s, s.title, h * 0.3, h * 0.3, true);
        text(cr, s, s.subtitle, h * 0.62, h * 0.14, false);
        break;
    }
    // JPEG is the default. PNG keeps transparency, which Logo's rounded badge corners need.
    return s.png ? png(surface.get()) : jpeg(surface.get(), s.width, s.height);
}

std::vector<std::string> textLines(const std::string& line, double width, double band, bool bold) {
    std::lock_guard lock(paintingLock());
    PangoContext* context = pango_font_map_create_context(fontMap());
    auto* layout = fittedLayout(context, line, width, band, bold);
    g_object_unref(context);
    // A copy of the text as set, possibly ending in an ellipsis. The lines are cut from this copy,
    // not from the input.
    const std::string set = pango_layout_get_text(layout);
    std::vector<std::string> lines;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        const auto* one = static_cast<PangoLayoutLine*>(l->data);
        // start_index and length are byte offsets into the layout's text, so multi-byte UTF-8
        // characters are kept whole.
        lines.push_back(set.substr(size_t(one->start_index), size_t(one->length)));
    }
    g_object_unref(layout);
    return lines;
}

} // namespace demo
