#pragma once
// A collection cell that shows one view of the timeline provider. It is a bitmap of its own while
// nothing in it changes (the renderer's raster cache), so a scroll moves its pixels rather than
// drawing its pictures and texts again.

#include "ui/CollectionView.hpp"

class KRContentCell : public ui::CollectionViewCell {
public:
    static constexpr const char* ReuseIdentifier = "contentCell";
    explicit KRContentCell(const ui::Rect& frame = {});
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
