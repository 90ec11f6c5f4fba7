/*
 * Builds a fixed 320 by 568 view tree and renders it to a PNG at scale 2, for checking the
 * renderer by eye. The tree has a shadowed header, a horizontally scrolling band of three
 * generated pictures with a shadowed caption, a rounded card holding text, a button and a spinner,
 * and two translucent views at the bottom. Every picture is drawn here with cairo, so the render
 * needs no files. renderTestScreen reports through the log and returns 0 on success and 1 when the
 * PNG could not be written.
 */
#include "render/TestScreen.hpp"

#include "gfx/Cairo.hpp"
#include "platform/Log.hpp"
#include "render/Renderer.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/Button.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"
#include "ui/ScrollView.hpp"

#include <cmath>

namespace render {

namespace {

using namespace ui;

// A stand-in for a channel picture: concentric rings drawn here, so nothing is read from disk.
ImagePtr ringsImage(int size) {
    ImagePtr image = Image::create(size, size, 2.0);
    gfx::CairoContext cr(image->surface());
    gfx::CairoPattern sky(cairo_pattern_create_linear(0, 0, 0, size));
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.56, 0.0, 0.35);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.83, 0.08, 0.17);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // For size 200 the line is 5 wide.
    cairo_set_line_width(cr, size / 40.0);
    // Ring i has radius size·i/12 and alpha 0.15·i, so for size 200 the outermost ring (i = 5) has
    // radius about 83.3, inside the half-width of 100, at alpha 0.75.
    for (int i = 1; i <= 5; ++i) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.15 * i);
        cairo_arc(cr, size / 2.0, size / 2.0, size * i / 12.0, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    image->setName("sample-rings");
    return image;
}

// Shared setup for every text line on the screen: frame, text, font and colour in one call.
std::shared_ptr<Label> label(const Rect& frame, const std::string& text, const Font& font,
                             const Color& color) {
    auto l = make<Label>(frame);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(color);
    return l;
}

} // namespace

ViewPtr buildSampleScreen() {
    auto root = make<View>(Rect(0, 0, 320, 568));
    root->setBackgroundColor(Color::white(0.95));

    auto header = make<View>(Rect(0, 0, 320, 64));
    header->setBackgroundColor(Color::rgba8(0x90, 0x00, 0x5A));
    header->setShadow(Color::black(), {0, 2}, 0.5, 3);
    auto title = label({0, 20, 320, 44}, "Skora radio", Font("AvenirNext-Medium", 24), Color::whiteColor());
    title->setTextAlignment(TextAlignment::Center);
    header->addSubview(title);

    auto band = make<ScrollView>(Rect(0, 64, 320, 240));
    // 960 is three pages of 320, matching the loop below, which puts page n at x = n·320.
    band->setContentSize({960, 240});
    for (int page = 0; page < 3; ++page) {
        auto picture = make<ImageView>(Rect(page * 320.0, 0, 320, 240));
        // Each page gets its own image, since ringsImage creates a new one on every call.
        picture->setImage(ringsImage(200));
        picture->setContentMode(ContentMode::AspectFill);
        picture->setClipsToBounds(true);
        band->addSubview(picture);
    }
    auto onAir = label({12, 200, 200, 28}, "Nå: Morgensending", Font("HelveticaNeue-UltraLight", 22),
                       Color::whiteColor());
    onAir->setShadowColor(Color(0, 0, 0, 0.6));
    onAir->setShadowOffset({0, 1});
    band->addSubview(onAir);

    auto card = make<View>(Rect(16, 320, 288, 150));
    card->setBackgroundColor(Color::whiteColor());
    card->setCornerRadius(8);
    card->setBorder(0.5, Color::white(0.267));
    card->setShadow(Color::black(), {0, 2}, 0.4, 4);
    auto heading = label({12, 8, 264, 22}, "Programmet", Font("HelveticaNeue-Medium", 14), Color::black());
    auto body = label({12, 32, 264, 80},
                      "Musikk, nyheter og samtaler hele morgenen. Ring inn, send en melding eller lytt "
                      "på podcast når det passer deg.",
                      Font("HelveticaNeue-Light", 11), Color::white(0.2));
    body->setNumberOfLines(0);
    body->setTextAlignment(TextAlignment::Justified);
    auto listen = make<Button>(Rect(12, 112, 120, 30));
    listen->setTitle("Lytt nå");
    listen->setBackgroundColor(Color::rgba8(0xD4, 0x14, 0x2B));
    // A radius of half the 30-point height makes the button's ends fully round.
    listen->setCornerRadius(15);
    auto spinner = make<ActivityIndicator>(ActivityIndicatorStyle::Gray);
    // The vertical centre 127 is the listen button's own (112 + 30 / 2), so the two sit on one
    // line.
    spinner->setCenter({250, 127});
    // An indicator hides when stopped by default, so it must be animating to appear in the render.
    spinner->startAnimating();
    card->addSubview(heading);
    card->addSubview(body);
    card->addSubview(listen);
    card->addSubview(spinner);

    auto badge = make<View>(Rect(230, 490, 74, 60));
    badge->setBackgroundColor(Color::rgba8(0, 122, 255, 200));
    badge->setCornerRadius(12, CornerTopLeft | CornerBottomRight);
    badge->setTransform(Transform::scale(0.9, 0.9));
    auto fading = make<View>(Rect(16, 490, 200, 60));
    fading->setBackgroundColor(Color::rgba8(0x90, 0x00, 0x5A));
    fading->setAlpha(0.5);

    root->addSubview(band);
    // The header is added after the band. Its shadow is offset 2 down from its bottom edge at 64,
    // where the band begins.
    root->addSubview(header);
    root->addSubview(card);
    root->addSubview(fading);
    root->addSubview(badge);
    root->layoutIfNeeded();
    return root;
}

int renderTestScreen(const std::string& path) {
    ViewPtr screen = buildSampleScreen();
    if (!renderToPng(*screen, path, 2.0)) {
        platform::logf("Render test: could not write %s", path.c_str());
        return 1;
    }
    platform::logf("Render test: wrote %s", path.c_str());
    return 0;
}

} // namespace render
