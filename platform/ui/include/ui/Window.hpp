#pragma once
// The root of a view tree on screen: holds the root view controller, turns finger input into
// touches for the tree, and coalesces the tree's layout and redraw marks into one update pass a
// main-loop turn. Main thread only.
//
// A view's setNeedsLayout/setNeedsDisplay only marks; the first mark of a turn posts one pass to the
// main run loop. The pass lays out the marked views, then hands the redraw handler the part of the
// window (window coordinates, whole points) that changed. Marks made while the pass lays out are
// drawn by that pass but schedule no new one, so a layoutSubviews that marks its own tree again
// cannot keep the loop busy.

#include "platform/RunLoop.hpp"
#include "ui/TouchDispatcher.hpp"
#include "ui/View.hpp"
#include "ui/ViewController.hpp"

#include <functional>
#include <vector>

namespace ui {

class Window : public View {
public:
    // Past this many separate dirty rects a pass redraws their union: painting one larger area costs
    // less than walking the tree once per rect.
    static constexpr size_t MaxDirtyRects = 8;

    using RedrawHandler = std::function<void(const std::vector<Rect>& dirty)>;

    explicit Window(const Rect& frame);
    ~Window() override;
    std::string className() const override { return "Window"; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Shows the controller's view filling the window.
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Hands one finger event to the tree (lays the tree out first).
    void sendTouch(const Touch& touch);
    // Cancels the finger's sequence in progress, if any: what it touched hears touchesCancelled and
    // the rest of the sequence goes nowhere (a modal view appeared under the finger).
    void cancelTouches();

    // The host's drawing: called by each pass that has something to redraw.
    void setRedrawHandler(RedrawHandler handler) { redraw_ = std::move(handler); }
    // Runs the pass now (also what the posted pass runs): layout, then the redraw handler.
    void updateIfNeeded();
    bool isUpdateScheduled() const { return scheduled_; }
    // What the next pass will redraw (window coordinates).
    const std::vector<Rect>& dirtyRects() const { return dirty_; }
    // Marks the whole window.
    void invalidateAll() { setNeedsDisplay(); }
    // Schedules a pass without marking anything (what waits for views to be shown looks again).
    void setNeedsUpdate() { descendantNeedsUpdate(nullptr); }

    // Whether the host shows the window (not hidden, not minimised); a window starts on screen. Work
    // that waits for its views to be shown (ShownWatch.hpp) waits while it is not.
    bool isOnScreen() const { return onScreen_; }
    void setOnScreen(bool onScreen);

    // The window alerts go to: the one a host shows (the last made key). nullptr while none is, as
    // for a bare tree in a test or the headless client before its host exists.
    void makeKeyWindow();
    static std::shared_ptr<Window> keyWindow();
    // A view kept above every other subview of the window (an alert over screens presented after
    // it): each pass brings it to the front while it is a subview. One at a time.
    void setFrontmostView(const ViewPtr& view) { frontmost_ = view; }

protected:
    void descendantNeedsUpdate(const Rect* dirty) override;

private:
    void addDirty(const Rect& rect);

    std::shared_ptr<ViewController> root_;
    std::unique_ptr<TouchDispatcher> dispatcher_;
    Touch lastTouch_;
    RedrawHandler redraw_;
    std::weak_ptr<View> frontmost_;
    std::vector<Rect> dirty_;
    bool scheduled_ = false;
    bool inPass_ = false;
    bool onScreen_ = true;
    platform::TimerHandle frameless_; // draws a mark left for the next frame should frames stop first
};

} // namespace ui
