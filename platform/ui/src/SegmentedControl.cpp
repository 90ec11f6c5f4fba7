/*
 * Draws a row of equal-width titled segments and tracks which one, if any, is selected. Selection
 * changes in two ways: setSelectedSegmentIndex only redraws, while a touch that ends over a
 * different segment sends ValueChanged. Hit testing and drawing split the bounds the same way,
 * bounds width over title count, so a touch maps to the segment drawn under it.
 */
#include "ui/SegmentedControl.hpp"

#include "gfx/CairoSave.hpp"
#include "ui/TextLayout.hpp"
#include "ui/Touch.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> titles, const Rect& frame)
    : Control(frame)
    , titles_(std::move(titles)) {}

const std::string& SegmentedControl::titleForSegment(size_t index) const {
    // Out-of-range indexes get a reference to this shared empty string instead of failing.
    static const std::string none;
    return index < titles_.size() ? titles_[index] : none;
}

void SegmentedControl::setTitle(size_t index, std::string title) {
    // Setting a title past the end grows the list, and the new middle segments get empty titles.
    if (index >= titles_.size()) titles_.resize(index + 1);
    titles_[index] = std::move(title);
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An out-of-range index, including any negative one, clears the selection instead of being
    // rejected.
    const int selected = index >= 0 && index < static_cast<int>(titles_.size()) ? index : NoSegment;
    if (selected == selected_) return;
    selected_ = selected;
    setNeedsDisplay();
}

int SegmentedControl::segmentAt(Point point) const {
    Rect b = bounds();
    if (titles_.empty() || !b.contains(point)) return NoSegment;
    int index =
        static_cast<int>(std::floor((point.x - b.x()) / (b.width() / static_cast<double>(titles_.size()))));
    // A point on the right edge floors to the title count, so clamping keeps it in the last
    // segment.
    return std::clamp(index, 0, static_cast<int>(titles_.size()) - 1);
}

void SegmentedControl::touchesEnded(const Touch& touch) {
    Control::touchesEnded(touch);
    if (!isEnabled()) return;
    int index = segmentAt(touch.locationIn(this));
    // A touch on the segment already selected sends no action.
    if (index == NoSegment || index == selected_) return;
    selected_ = index;
    sendActions(ControlEvent::ValueChanged);
}

void SegmentedControl::draw(cairo_t* cr) const {
    // Half-pixel inset puts the 1-wide stroke on pixel centres so the lines are crisp.
    Rect b = bounds().insetBy(0.5, 0.5);
    if (titles_.empty()) return;
    double width = b.width() / static_cast<double>(titles_.size());
    gfx::CairoSave saved(cr);
    cairo_set_line_width(cr, 1);
    for (size_t i = 0; i < titles_.size(); ++i) {
        Rect segment(b.x() + width * static_cast<double>(i), b.y(), width, b.height());
        cairo_rectangle(cr, segment.x(), segment.y(), segment.width(), segment.height());
        bool chosen = static_cast<int>(i) == selected_;
        if (chosen) {
            cairo_set_source_rgba(cr, tint_.red, tint_.green, tint_.blue, tint_.alpha);
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgba(cr, tint_.red, tint_.green, tint_.blue, tint_.alpha);
        cairo_stroke(cr);
        TextLayout title(titles_[i], font_, segment.width() - 4, 1, LineBreakMode::TruncateTail,
                         TextAlignment::Center);
        Size size = title.size();
        title.draw(cr, {segment.x() + 2, segment.midY() - size.height / 2},
                   chosen ? Color::whiteColor() : tint_);
    }
}

void SegmentedControl::describe(std::string& out) const {
    Control::describe(out);
    out += " selected=" + std::to_string(selected_);
}

} // namespace ui
