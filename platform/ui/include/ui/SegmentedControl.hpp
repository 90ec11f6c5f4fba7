#pragma once
// A row of segments of which one is selected; a tap on another segment selects it and sends
// ValueChanged.

#include "ui/Control.hpp"
#include "ui/Font.hpp"

#include <string>
#include <vector>

namespace ui {

class SegmentedControl : public Control {
public:
    static constexpr int NoSegment = -1;

    explicit SegmentedControl(std::vector<std::string> titles = {}, const Rect& frame = {});
    std::string className() const override { return "SegmentedControl"; }

    size_t numberOfSegments() const { return titles_.size(); }
    const std::string& titleForSegment(size_t index) const;
    void setTitle(size_t index, std::string title);
    int selectedSegmentIndex() const { return selected_; }
    // As code sets it: no event.
    void setSelectedSegmentIndex(int index);
    Color tintColor() const { return tint_; }
    void setTintColor(const Color& color) { tint_ = color; }
    const Font& font() const { return font_; }
    void setFont(const Font& font) {
        font_ = font;
        setNeedsDisplay();
    }

    void touchesEnded(const Touch& touch) override;
    void draw(cairo_t* cr) const override;
    void describe(std::string& out) const override;

private:
    int segmentAt(Point point) const;
    std::vector<std::string> titles_;
    int selected_ = NoSegment;
    Color tint_ = Color::rgba8(0, 122, 255);
    Font font_ = Font::systemFont(13);
};

} // namespace ui
