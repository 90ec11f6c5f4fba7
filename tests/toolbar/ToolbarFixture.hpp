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

#include <memory>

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
};
