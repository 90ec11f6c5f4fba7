#pragma once
// Work that waits until a view is on screen: whenShown runs its function once, in the first update
// pass of the view's window in which the view is shown or about to be. Shown means: the window is on
// screen (Window::isOnScreen), neither the view nor any ancestor is hidden, and the view's bounds
// reach into the visible area of every ancestor that clips (the window always does), each widened by
// half its size on every side, so that what a scroll is about to bring in starts a little ahead.
// Alpha does not count: a view fading in is on its way to be seen.
//
// A pass runs after any change of the tree's geometry or visibility (every such change marks), so a
// watch costs nothing while nothing moves. The function runs inside the pass, before its redraw:
// what it shows at once is in that frame. Main thread only.

#include "ui/View.hpp"

#include <functional>
#include <memory>

namespace ui {

class Window;

// Dropping the watch, or the view going, cancels the function.
class ShownWatch {
public:
    ShownWatch() = default;
    ShownWatch(ShownWatch&&) noexcept = default;
    ShownWatch& operator=(ShownWatch&& other) noexcept;
    ~ShownWatch() { cancel(); }

    void cancel();
    // Whether the function still waits.
    bool waiting() const;

    struct Entry;

private:
    friend ShownWatch whenShown(const ViewPtr& view, std::function<void()> shown);
    explicit ShownWatch(std::shared_ptr<Entry> entry)
        : entry_(std::move(entry)) {}
    std::shared_ptr<Entry> entry_;
};

[[nodiscard]] ShownWatch whenShown(const ViewPtr& view, std::function<void()> shown);

// Whether the view counts as shown now (ignoring whether its window is on screen).
bool isWithinShownArea(const View& view);

// What a window's pass runs: the watches of views in that window that are shown now. Whether any ran.
bool runShownWatches(Window& window);

} // namespace ui
