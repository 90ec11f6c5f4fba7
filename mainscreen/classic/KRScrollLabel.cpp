#include "mainscreen/classic/KRScrollLabel.hpp"

#include "gfx/Cairo.hpp"
#include "gfx/CairoSave.hpp"
#include "gfx/DevicePixels.hpp"
#include "platform/NotificationCenter.hpp"
#include "ui/AppEvents.hpp"
#include "ui/TextLayout.hpp"

#include <cmath>
#include <utility>

KRScrollLabel::KRScrollLabel(const ui::Rect& frame)
    : ui::Label(frame) {
    setTextColor(ui::Color::whiteColor());
    setLineBreakMode(ui::LineBreakMode::Clip);
    // Hidden or minimised, nothing of the window is shown: the marquee stands still until it is.
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserverFor(this, std::string(ui::kDidEnterBackground), nullptr,
                          [this](const platform::Notification&) { setInBackground(true); });
    centre.addObserverFor(this, std::string(ui::kWillEnterForeground), nullptr,
                          [this](const platform::Notification&) { setInBackground(false); });
}

KRScrollLabel::~KRScrollLabel() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    timer_.cancel();
}

void KRScrollLabel::setInBackground(bool background) {
    if (background == background_) return;
    background_ = background;
    if (background_) {
        stopped_ = timer_.active();
        timer_.cancel();
        timer_ = {};
        return;
    }
    if (!std::exchange(stopped_, false)) return;
    // A rest starts again from its beginning; a move goes on from where it stood.
    if (timerCountdown_ == RestTicks)
        rest();
    else
        move();
}

void KRScrollLabel::setScollText(const std::string& text) {
    const double width = ui::singleLineWidth(text, font());
    if (width < frame().width()) {
        setText(text);
        scrollExtent_ = 0;
    } else {
        setText(text + Gap + text + Gap + text);
        scrollExtent_ = ui::singleLineWidth(text + Gap, font());
    }
    srcText_ = text;
}

void KRScrollLabel::beginScrolling() {
    textInsetX_ = 0;
    leftFade_ = false;
    setNeedsDisplay();
    timer_.cancel();
    timer_ = {};
    timerCountdown_ = RestTicks;
    if (scrollExtent_ > 0) rest();
}

void KRScrollLabel::rest() {
    // The rest is one wait: its ticks would have nothing to move or draw.
    timerCountdown_ = RestTicks;
    timer_.cancel();
    timer_ = {};
    if (background_) {
        stopped_ = true;
        return;
    }
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = platform::RunLoop::main().after(RestTicks * TickInterval, [weak] {
        if (auto self = std::static_pointer_cast<KRScrollLabel>(weak.lock())) self->move();
    });
}

void KRScrollLabel::move() {
    timerCountdown_ = 0;
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = platform::RunLoop::main().every(TickInterval, [weak] {
        if (auto label = std::static_pointer_cast<KRScrollLabel>(weak.lock())) label->scrollText();
    });
}

void KRScrollLabel::scrollText() {
    textInsetX_ += 1;
    if (textInsetX_ == 1) leftFade_ = true;
    if (textInsetX_ >= scrollExtent_) {
        textInsetX_ = 0;
        rest();
    }
    if (textInsetX_ == scrollExtent_ - RightFadeLead) leftFade_ = false;
    setNeedsDisplay();
}

const ui::TextLayout& KRScrollLabel::layout() const {
    // One line, never wrapped: the whole text is set once and the clip shows the label's part of it.
    if (!layout_ || layoutText_ != text() || !(layoutFont_ == font())) {
        layout_ =
            std::make_unique<ui::TextLayout>(text(), font(), ui::UnboundedWidth, 1, ui::LineBreakMode::Clip);
        layoutText_ = text();
        layoutFont_ = font();
    }
    return *layout_;
}

const KRScrollLabel::KeptLine* KRScrollLabel::keptLine(cairo_t* cr, double textY) const {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // Kept pixels give the pixels drawing would only when each tick moves them by whole device
    // pixels and the text lands on the same fraction of a pixel as when they were made.
    const double step = m.xx; // device pixels per point of inset
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0) || std::abs(step - std::round(step)) > 1e-9)
        return nullptr;
    const ui::Rect b = bounds();
    const double phaseX = m.x0 - std::floor(m.x0), phaseY = m.y0 - std::floor(m.y0);
    if (kept_.pixels && kept_.text == text() && kept_.font == font() && kept_.color == textColor() &&
        kept_.bounds == b && kept_.extent == scrollExtent_ && kept_.xx == m.xx && kept_.yy == m.yy &&
        kept_.phaseX == phaseX && kept_.phaseY == phaseY)
        return &kept_;

    kept_.pixels.reset();
    // Whole device pixels covering the label and the distance the text moves left into it.
    const ui::Rect box = gfx::deviceBox(m, {b.x(), b.y(), b.width() + scrollExtent_, b.height()});
    if (box.width() * box.height() > MaxKeptPixels) return nullptr;
    gfx::CairoSurface pixels = gfx::drawnOnDevicePixels(m, box, 32767, [&](cairo_t* line) {
        layout().draw(line, {b.x(), textY}, textColor());
    });
    if (!pixels) return nullptr;
    kept_ = {std::move(pixels), text(), font(), textColor(), b, scrollExtent_};
    kept_.xx = m.xx;
    kept_.yy = m.yy;
    kept_.phaseX = phaseX;
    kept_.phaseY = phaseY;
    kept_.left = box.x() - m.x0;
    kept_.top = box.y() - m.y0;
    ++keptLinesMade_;
    return &kept_;
}

void KRScrollLabel::draw(cairo_t* cr) const {
    keptLineUsed_ = false;
    if (text().empty()) return;
    const ui::Rect b = bounds();
    const double y = b.y() + (b.height() - layout().size().height) / 2;
    gfx::CairoSave saved(cr);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_clip(cr);
    if (const KeptLine* line = keptLine(cr, y)) {
        // The pattern maps the label's points to the kept pixels, moved left by the inset.
        gfx::CairoPattern source(cairo_pattern_create_for_surface(line->pixels));
        cairo_matrix_t toPixels;
        cairo_matrix_init(&toPixels, line->xx, 0, 0, line->yy, line->xx * textInsetX_ - line->left,
                          -line->top);
        cairo_pattern_set_matrix(source, &toPixels);
        cairo_pattern_set_filter(source, CAIRO_FILTER_NEAREST);
        cairo_set_source(cr, source);
        keptLineUsed_ = true;
    } else {
        cairo_push_group(cr);
        layout().draw(cr, {b.x() - textInsetX_, y}, textColor());
        cairo_pop_group_to_source(cr);
    }
    // The fade is the text's alpha: opaque in the middle, clear at the faded edges.
    gfx::CairoPattern fade(cairo_pattern_create_linear(b.x(), 0, b.x() + b.width(), 0));
    if (leftFade_) {
        cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0.2, 1, 1, 1, 1);
    } else {
        cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 1);
    }
    cairo_pattern_add_color_stop_rgba(fade, 0.8, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0);
    cairo_mask(cr, fade);
}
