/*
 * A plain view that stores and hands back an info-panel context.
 */
#pragma once
// A plain view carrying an info-panel context.

#include "mainscreen/timeline/KRContextProvider.hpp"
#include "ui/View.hpp"

class UIViewWithContext : public ui::View, public KRContextProvider {
public:
    using View::View;
    std::string className() const override { return "UIViewWithContext"; }
    std::shared_ptr<KRInfoPanelContext> context() const override { return context_; }
    void setContext(std::shared_ptr<KRInfoPanelContext> context) { context_ = std::move(context); }

private:
    // Empty until setContext is called.
    std::shared_ptr<KRInfoPanelContext> context_;
};
