#pragma once
// The classic screen's toolbar as the main screen assembles it: a holder view, the content panel,
// the draggable container below it, and the toolbar in the container's follow view with its
// content area. Phone (320 x 568) unless a tablet is asked for; on the virtual clock.

#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "toolbar/KRDragContainer.hpp"
#include "toolbar/KRFollowView.hpp"
#include "toolbar/KRToolbarView.hpp"
#include "ui/Animation.hpp"
#include "ui/Screen.hpp"
#include "ui/TouchDriver.hpp"

#include <functional>
#include <memory>

// A podcast or Speak Up panel that reports the height it is told and records what the toolbar asks.
class RecordingPanel : public ui::View, public KRToolbarPanel {
public:
    explicit RecordingPanel(const ui::Rect& frame)
        : View(frame) {}
    ui::ViewPtr panelView() override { return sharedPtr(); }
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>&) override {
        if (sizeUpdated) sizeUpdated(frame().width(), wantedHeight);
    }
    void setSizeUpdated(SizeUpdated block) override { sizeUpdated = std::move(block); }
    void setScrollToVerticalPosition(std::function<void(double)> block) override {
        scrollTo = std::move(block);
    }
    void resignResponders() override { ++resigned; }
    bool holdsUnsentContribution() const override { return unsent; }

    SizeUpdated sizeUpdated;
    std::function<void(double)> scrollTo;
    double wantedHeight = 0;
    int resigned = 0;
    bool unsent = false;
};

struct ToolbarRig {
    // The content panel's frame in the holder; the toolbar's content area fills the rest of it.
    static constexpr double PanelTop = 64, PanelHeight = 400;

    explicit ToolbarRig(platform::ManualRunLoop& loop, bool tablet = false)
        : screen(tablet ? ui::Size{768, 1024} : ui::Size{320, 568})
        , width(tablet ? 768 : 320) {
        holder = ui::make<ui::View>(ui::Rect(0, 0, width, tablet ? 1024 : 568));
        panel = ui::make<ui::View>(ui::Rect(0, PanelTop, width, PanelHeight));
        holder->addSubview(panel);
        container = KRDragContainer::initWithHeight(
            tablet ? KRDragContainer::TabletHeight : KRDragContainer::PhoneHeight, holder, panel);
        const double barHeight = tablet ? KRToolbarView::TabletHeight : KRToolbarView::Height;
        toolbar = ui::make<KRToolbarView>(ui::Rect(0, 0, width, barHeight));
        container->followView()->addToolbar(toolbar);
        contentArea = ui::make<ui::View>(ui::Rect(0, barHeight, width, PanelHeight - barHeight));
        container->followView()->addSubview(contentArea);
        toolbar->setToolbarContentView(contentArea);
        toolbar->setDragContainer(container);
        container->setToolbarView(toolbar);
        touches = std::make_unique<ui::TouchDriver>(holder, &loop);
        // The hosted screens talk to services of their own; these tests look at the toolbar only.
        usePanels(0, false);
    }
    // The podcast and Speak Up tabs get recording panels that ask for height and hold unsent.
    void usePanels(double height, bool unsent) {
        auto maker = [this, height, unsent](const ui::Rect& frame) {
            lastPanel = ui::make<RecordingPanel>(frame);
            lastPanel->wantedHeight = height;
            lastPanel->unsent = unsent;
            return lastPanel;
        };
        toolbar->setPodcastPanelMaker(maker);
        toolbar->setSpeakUpPanelMaker(maker);
    }
    ~ToolbarRig() { ui::cancelAllAnimations(); }

    // The strip's top in the holder.
    double stripY() const { return container->frame().y(); }

    ui::ScopedScreen screen;
    double width;
    ui::ViewPtr holder;
    ui::ViewPtr panel;
    ui::ViewPtr contentArea;
    std::shared_ptr<KRDragContainer> container;
    std::shared_ptr<KRToolbarView> toolbar;
    std::unique_ptr<ui::TouchDriver> touches;
    std::shared_ptr<RecordingPanel> lastPanel;
};
