#pragma once
// The artist's picture grid: one large picture at the left and six smaller ones in two rows beside
// it. Pictures load off the main loop into their frames.

#include "ui/View.hpp"

#include <string>

class KRCompositeImageView : public ui::View {
public:
    // Frames beyond the last one are empty.
    static constexpr int Capacity = 7;

    using ui::View::View;
    std::string className() const override { return "KRCompositeImageView"; }

    int itemIndex() const { return itemIndex_; }
    // The frame of the picture at that index (the null rectangle from Capacity on).
    static ui::Rect frameForImageIndex(int index);
    // Gives the view the frame of the next index and adds it.
    void addViewToComposite(const ui::ViewPtr& view);
    // A bordered picture of the address in the next frame; an empty address adds nothing.
    void addImageFromUrl(const std::string& url);

private:
    int itemIndex_ = 0;
};
