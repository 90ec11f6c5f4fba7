#pragma once
// A toolbar for screen tests that care what the screen asks of its toolbar, not how the real one
// draws it: it keeps what it was told and opens and closes at once. Main thread only.

#include "mainscreen/classic/KRClassicToolbar.hpp"

#include <memory>

class StandInToolbar : public KRClassicToolbar {
public:
    void attach(const ui::ViewPtr& framedView, const ui::ViewPtr& contentPanel,
                const std::shared_ptr<ui::ViewController>&) override {
        const ui::Rect c = contentPanel->frame();
        container_ = ui::make<ui::View>(ui::Rect(0, c.maxY(), c.width(), 0));
        framedView->addSubview(container_);
    }
    ui::ViewPtr containerView() override { return container_; }
    void updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context) override {
        context_ = context;
    }
    void lock() override { locked_ = true; }
    void unlock() override { locked_ = false; }
    void selectButtonIndex(int index) override { selectedIndex_ = index; }
    void setPodcastPage(int page) override { podcastPage_ = page; }
    void closeDragArea() override { open_ = false; }
    void forceToolbarToTop() override { open_ = true; }
    void updateContentViewHeight(const ui::View&) override {}
    void dragContainerMoved(ui::GestureRecognizer&) override {}

    const std::shared_ptr<KRInfoPanelContext>& context() const { return context_; }
    int selectedIndex() const { return selectedIndex_; }
    int podcastPage() const { return podcastPage_; }
    bool isOpen() const { return open_; }
    bool isLocked() const { return locked_; }

private:
    ui::ViewPtr container_;
    std::shared_ptr<KRInfoPanelContext> context_;
    int selectedIndex_ = -1;
    int podcastPage_ = 0;
    bool open_ = false;
    bool locked_ = false;
};
