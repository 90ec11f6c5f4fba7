#pragma once
// A collection cell that shows one view of the timeline provider.

#include "ui/CollectionView.hpp"

class KRContentCell : public ui::CollectionViewCell {
public:
    static constexpr const char* ReuseIdentifier = "contentCell";
    using CollectionViewCell::CollectionViewCell;
    std::string className() const override { return "KRContentCell"; }

    // Shows the view across the cell (its own y kept).
    void configureWithView(const ui::ViewPtr& view);
    // Shows the view at the frame it has.
    void showViewKeepingFrame(const ui::ViewPtr& view);
    void layoutSubviews() override;
    const ui::ViewPtr& content() const { return content_; }

private:
    void replaceContent(const ui::ViewPtr& view);
    ui::ViewPtr content_;
    bool fill_ = true;
};
