#pragma once
// The podcast panel (podcasts/ui) as a toolbar panel. Main thread only.

#include "podcasts/ui/KRToolbarPodcastView.hpp"
#include "toolbar/KRToolbarPanel.hpp"

#include <memory>

class KRToolbarPodcastHost : public KRToolbarPanel {
public:
    explicit KRToolbarPodcastHost(const ui::Rect& frame);

    ui::ViewPtr panelView() override { return panel_; }
    // Without an element yet, the browser starts on no channel and follows the first one given.
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void setSizeUpdated(SizeUpdated block) override;
    void setRequestCloseBlock(std::function<void()> block) override {
        panel_->setRequestCloseBlock(std::move(block));
    }
    void updateWithContext(const std::shared_ptr<KRInfoPanelContext>& context) override;
    void setPage(int page) override { panel_->setPage(page); }

    const std::shared_ptr<KRToolbarPodcastView>& panel() const { return panel_; }

private:
    std::shared_ptr<KRToolbarPodcastView> panel_;
};
