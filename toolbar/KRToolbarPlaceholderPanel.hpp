#pragma once
// Stands in the podcast or Speak Up tab until that subsystem's panel is plugged into the toolbar:
// a white page with the tab's name that reports one size and ignores the rest. Main thread only.

#include "toolbar/KRToolbarPanel.hpp"
#include "ui/Label.hpp"

#include <string>

class KRToolbarPlaceholderPanel : public ui::View, public KRToolbarPanel {
public:
    static constexpr double PanelHeight = 300;

    KRToolbarPlaceholderPanel(const ui::Rect& frame, const std::string& title);
    std::string className() const override { return "KRToolbarPlaceholderPanel"; }

    ui::ViewPtr panelView() override { return sharedPtr(); }
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void setSizeUpdated(SizeUpdated block) override { sizeUpdated_ = std::move(block); }

private:
    SizeUpdated sizeUpdated_;
    std::shared_ptr<ui::Label> label_;
};
