#include "ui/ShownWatch.hpp"

#include "platform/ThreadCheck.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <vector>

namespace ui {

struct ShownWatch::Entry {
    std::weak_ptr<View> view;
    std::function<void()> shown; // empty once run or cancelled
};

namespace {

// Never destroyed: a watch held by process-wide state cancels itself into it at exit.
std::vector<std::shared_ptr<ShownWatch::Entry>>& watches() {
    static auto* all = new std::vector<std::shared_ptr<ShownWatch::Entry>>;
    return *all;
}

void forget(const ShownWatch::Entry* entry) {
    std::erase_if(watches(), [entry](const auto& e) { return e.get() == entry; });
}

} // namespace

ShownWatch& ShownWatch::operator=(ShownWatch&& other) noexcept {
    if (this != &other) {
        cancel();
        entry_ = std::move(other.entry_);
    }
    return *this;
}

void ShownWatch::cancel() {
    if (!entry_) return;
    entry_->shown = nullptr;
    forget(entry_.get());
    entry_.reset();
}

bool ShownWatch::waiting() const {
    return entry_ && entry_->shown;
}

ShownWatch whenShown(const ViewPtr& view, std::function<void()> shown) {
    platform::assertMainThread();
    auto entry = std::make_shared<ShownWatch::Entry>(ShownWatch::Entry{view, std::move(shown)});
    watches().push_back(entry);
    // A view already in a window is looked at in its next pass; one not yet in a window is when it
    // joins one (that marks it).
    if (auto* window = dynamic_cast<Window*>(view->rootView())) window->setNeedsUpdate();
    return ShownWatch(std::move(entry));
}

bool isWithinShownArea(const View& view) {
    Rect r = view.bounds();
    for (const View* v = &view;; v = v->superview()) {
        if (v->isHidden()) return false;
        const View* parent = v->superview();
        if (!parent) return true;
        r = v->toSuperview().applyBounds(r);
        if (parent->clipsToBounds() || !parent->superview()) {
            const Rect seen = parent->bounds();
            r = r.intersection(seen.insetBy(-seen.width() / 2, -seen.height() / 2));
            if (r.isEmpty()) return false;
        }
    }
}

bool runShownWatches(Window& window) {
    auto& all = watches();
    if (all.empty() || !window.isOnScreen()) return false;
    bool ran = false;
    // A function may add or cancel watches: go over a copy.
    const std::vector<std::shared_ptr<ShownWatch::Entry>> now = all;
    for (const auto& entry : now) {
        if (!entry->shown) continue;
        auto view = entry->view.lock();
        if (!view) {
            entry->shown = nullptr;
            forget(entry.get());
            continue;
        }
        if (view->rootView() != &window || !isWithinShownArea(*view)) continue;
        auto shown = std::move(entry->shown);
        entry->shown = nullptr;
        forget(entry.get());
        shown();
        ran = true;
    }
    return ran;
}

} // namespace ui
