#pragma once
// The marquee line of the channel overview: a text narrower than the label stands still; a wider
// one rests 2 s, then moves left one point a tick and repeats seamlessly (the text is set three
// times with a gap). The text fades out at the right edge, and at both edges while it moves. The
// tick runs on the main loop only while the text moves; a rest is one timer. The line is drawn once
// into pixels of its own, kept while text, font, colour and the label's place on the device stay the
// same, so that a tick only moves those pixels under the fade. While the window is hidden or
// minimised no timer runs. Main thread only.

#include "gfx/Cairo.hpp"
#include "platform/RunLoop.hpp"
#include "ui/Label.hpp"

#include <memory>
#include <string>

namespace ui {
class TextLayout;
}

class KRScrollLabel : public ui::Label {
public:
    // Ticks of rest before the text moves, and the tick: 50 x 0.04 s = 2 s.
    static constexpr int RestTicks = 50;
    static constexpr double TickInterval = 0.04;
    // How far before the repeat point the left fade gives way to the right-only fade again.
    static constexpr double RightFadeLead = 33;
    // The blanks between the repeated copies of a long text.
    static constexpr const char* Gap = "      ";
    // A line longer than this many device pixels is drawn each tick instead of kept.
    static constexpr double MaxKeptPixels = 4 << 20;

    explicit KRScrollLabel(const ui::Rect& frame);
    ~KRScrollLabel() override;
    std::string className() const override { return "KRScrollLabel"; }

    // Sets the text and measures it (the name keeps its historical spelling).
    void setScollText(const std::string& text);
    void beginScrolling();
    // One tick of the marquee while it moves.
    void scrollText();

    const std::string& srcText() const { return srcText_; }
    // RestTicks while the text rests, 0 while it moves.
    int timerCountdown() const { return timerCountdown_; }
    double textInsetX() const { return textInsetX_; }
    double scrollExtent() const { return scrollExtent_; }
    bool isScrolling() const { return timer_.active(); }
    bool fadesLeft() const { return leftFade_; }

    void draw(cairo_t* cr) const override;

    // Whether the last draw took the line from the kept pixels (and how often they were made).
    bool drewFromKeptLine() const { return keptLineUsed_; }
    int keptLinesMade() const { return keptLinesMade_; }

private:
    // The set line's pixels from the label's left edge to scrollExtent past its right edge, as
    // drawn through one device matrix.
    struct KeptLine {
        gfx::CairoSurface pixels;
        std::string text;
        ui::Font font;
        ui::Color color;
        ui::Rect bounds;
        double extent = 0;
        double xx = 0, yy = 0, phaseX = 0, phaseY = 0; // the matrix's scale and translation fraction
        double left = 0, top = 0; // the pixels' top-left, device pixels from the matrix's translation
    };

    // Starts a rest of RestTicks ticks, after which the text moves again.
    void rest();
    // Starts the ticks that move the text.
    void move();
    void setInBackground(bool background);
    const ui::TextLayout& layout() const;
    // The kept line for drawing through cr's matrix, made again when it no longer fits; nullptr
    // when the matrix rotates, or the move would fall between device pixels, or the line is huge.
    const KeptLine* keptLine(cairo_t* cr, double textY) const;

    int timerCountdown_ = 0;
    double textInsetX_ = 0;
    double scrollExtent_ = 0;
    bool leftFade_ = false;
    platform::TimerHandle timer_;
    bool background_ = false;
    bool stopped_ = false; // moving or resting when the window went to the background
    std::string srcText_;
    // The set line, kept between ticks: a tick only moves it. Remade when text or font change.
    mutable std::unique_ptr<ui::TextLayout> layout_;
    mutable std::string layoutText_;
    mutable ui::Font layoutFont_;
    mutable KeptLine kept_;
    mutable bool keptLineUsed_ = false;
    mutable int keptLinesMade_ = 0;
};
