#include "mainscreen/classic/KRScrollLabel.hpp"

#include "gfx/Cairo.hpp"
#include "gfx/CairoSave.hpp"
#include "ui/TextLayout.hpp"

namespace {} // namespace

KRScrollLabel::KRScrollLabel(const ui::Rect& frame)
    : ui::Label(frame) {
    setTextColor(ui::Color::whiteColor());
    setLineBreakMode(ui::LineBreakMode::Clip);
}

KRScrollLabel::~KRScrollLabel() {
    timer_.cancel();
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
    std::weak_ptr<ui::View> weak = weak_from_this();
    timer_ = platform::RunLoop::main().after(RestTicks * TickInterval, [weak] {
        auto self = std::static_pointer_cast<KRScrollLabel>(weak.lock());
        if (!self) return;
        self->timerCountdown_ = 0;
        self->timer_ = platform::RunLoop::main().every(TickInterval, [weak] {
            if (auto label = std::static_pointer_cast<KRScrollLabel>(weak.lock())) label->scrollText();
        });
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

void KRScrollLabel::draw(cairo_t* cr) const {
    if (text().empty()) return;
    const ui::Rect b = bounds();
    // One line, never wrapped: the whole text is set once and the clip shows the label's part of it.
    if (!layout_ || layoutText_ != text() || !(layoutFont_ == font())) {
        layout_ =
            std::make_unique<ui::TextLayout>(text(), font(), ui::UnboundedWidth, 1, ui::LineBreakMode::Clip);
        layoutText_ = text();
        layoutFont_ = font();
    }
    const ui::TextLayout& layout = *layout_;
    const double y = b.y() + (b.height() - layout.size().height) / 2;
    gfx::CairoSave saved(cr);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    cairo_clip(cr);
    cairo_push_group(cr);
    layout.draw(cr, {b.x() - textInsetX_, y}, textColor());
    cairo_pop_group_to_source(cr);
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
