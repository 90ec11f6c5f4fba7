#pragma once
// The Speak Up panel (speakup/ui) as a toolbar panel. Main thread only.

#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "toolbar/KRToolbarPanel.hpp"

#include <memory>

class KRToolbarSpeakUpHost : public KRToolbarPanel {
public:
    explicit KRToolbarSpeakUpHost(const ui::Rect& frame);

    ui::ViewPtr panelView() override { return panel_; }
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void setSizeUpdated(SizeUpdated block) override;
    void setOwnerViewController(std::shared_ptr<ui::ViewController> owner) override;
    void setScrollToVerticalPosition(std::function<void(double y)> block) override;
    void resignResponders() override { panel_->resignResponders(); }
    // A recording under way or not sent yet, a picked photo or video, or an upload still running.
    bool holdsUnsentContribution() const override;

    const std::shared_ptr<KRToolbarSpeakUpPanel>& panel() const { return panel_; }

private:
    std::shared_ptr<KRToolbarSpeakUpPanel> panel_;
};
