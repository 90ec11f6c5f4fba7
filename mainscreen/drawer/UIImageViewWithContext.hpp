/*
 * An image view that answers KRContextProvider's context query with a context set from outside;
 * the context is null until setContext is called.
 */
#pragma once
// An image view carrying an info-panel context.

#include "mainscreen/timeline/KRContextProvider.hpp"
#include "ui/ImageView.hpp"

class UIImageViewWithContext : public ui::ImageView, public KRContextProvider {
public:
    using ImageView::ImageView;
    std::string className() const override { return "UIImageViewWithContext"; }
    // Returns the shared pointer itself, so the caller shares the view's context object.
    std::shared_ptr<KRInfoPanelContext> context() const override { return context_; }
    void setContext(std::shared_ptr<KRInfoPanelContext> context) { context_ = std::move(context); }

private:
    std::shared_ptr<KRInfoPanelContext> context_;
};
