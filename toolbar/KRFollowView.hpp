#pragma once
// The scroll view inside the classic screen's content panel that carries the toolbar and, below
// it, the panel of the selected tab. The draggable container moves its top edge with the strip.
// Main thread only.

#include "ui/ScrollView.hpp"

#include <memory>

class KRToolbarView;

class KRFollowView : public ui::ScrollView {
public:
    explicit KRFollowView(const ui::Rect& frame = {});
    std::string className() const override { return "KRFollowView"; }

    // Adds the toolbar at the top and tells it that it lives here.
    void addToolbar(const std::shared_ptr<KRToolbarView>& toolbar);
    // Shows view below the toolbar in place of the current panel; the scrollable height ends
    // bottomMargin points above the view's bottom.
    void setContent(const ui::ViewPtr& view, double bottomMargin);

    ui::Size toolbarSize() const { return toolbarSize_; }
    const ui::ViewPtr& contentView() const { return contentView_; }

private:
    ui::Size toolbarSize_;
    ui::ViewPtr contentView_;
};
