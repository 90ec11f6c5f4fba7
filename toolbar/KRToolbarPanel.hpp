#pragma once
// What the toolbar asks of the panels it shows below its tabs. The info and About panels are the
// toolbar's own; the podcast and Speak Up panels host screens of their own subsystems and take the
// operations that concern them (the others keep the empty defaults). Main thread only.

#include "ui/View.hpp"

#include <functional>
#include <memory>

class KRInfoPanelContext;
namespace ui {
class ViewController;
}

class KRToolbarPanel {
public:
    // The width and height the panel wants; the toolbar sizes the panel by it and shows it.
    using SizeUpdated = std::function<void(double width, double height)>;

    virtual ~KRToolbarPanel() = default;

    virtual ui::ViewPtr panelView() = 0;
    // The element in view (may be null); every panel is sent it when its tab is shown.
    virtual void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) = 0;
    virtual void setSizeUpdated(SizeUpdated block) = 0;

    // Podcast panel.
    virtual void setRequestCloseBlock(std::function<void()>) {}
    virtual void updateWithContext(const std::shared_ptr<KRInfoPanelContext>&) {}
    virtual void setPage(int) {}
    // Podcast and Speak Up panels: the main screen, which presents what they open.
    virtual void setOwnerViewController(std::shared_ptr<ui::ViewController>) {}

    // Speak Up panel.
    virtual void setScrollToVerticalPosition(std::function<void(double y)>) {}
    virtual void resignResponders() {}
    // A recording or a picked photo or video not sent yet, or an upload still running: the toolbar
    // keeps such a panel rather than rebuild it away.
    virtual bool holdsUnsentContribution() const { return false; }
};
