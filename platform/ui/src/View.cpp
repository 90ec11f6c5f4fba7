/*
 * Implements the view tree: geometry kept as centre, bounds and transform, subview ownership,
 * hit-testing, coordinate conversion, layout flags and redraw invalidation. Animatable setters
 * note the change before comparing values, then invalidate either the view's own display or the
 * area it covers in its superview, grown by the shadow's spread. Invalidation bumps
 * displayGeneration_ on the view and every ancestor and reports the changed rect, in root
 * coordinates, to the root through descendantNeedsUpdate. Layout is lazy: needsLayout_ marks a
 * view, layoutBelow_ marks each ancestor, and layoutIfNeeded walks only marked subtrees. Blur
 * counts are summed up the ancestor chain as views are counted, added or removed.
 */
#include "ui/View.hpp"

#include "platform/ThreadCheck.hpp"
#include "ui/Animation.hpp"
#include "ui/GestureRecognizer.hpp"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ui {

// Places content of the given size inside b according to mode; an empty content size returns b.
// Example: content 100x50 in a 200x200 box at the origin gives s = min(2, 4) = 2 and {0, 50, 200,
// 100} for AspectFit, and s = 4 and {-100, 0, 400, 200} for AspectFill.
Rect contentRect(ContentMode mode, Size content, const Rect& b) {
    if (content.isEmpty()) return b;
    double w = content.width, h = content.height;
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
        return b;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        double sx = b.width() / w, sy = b.height() / h;
        double s = mode == ContentMode::AspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return {b.midX() - w * s / 2, b.midY() - h * s / 2, w * s, h * s};
    }
    case ContentMode::Center:
        return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    case ContentMode::Top:
        return {b.midX() - w / 2, b.minY(), w, h};
    case ContentMode::Bottom:
        return {b.midX() - w / 2, b.maxY() - h, w, h};
    case ContentMode::Left:
        return {b.minX(), b.midY() - h / 2, w, h};
    case ContentMode::Right:
        return {b.maxX() - w, b.midY() - h / 2, w, h};
    case ContentMode::TopLeft:
        return {b.minX(), b.minY(), w, h};
    case ContentMode::TopRight:
        return {b.maxX() - w, b.minY(), w, h};
    case ContentMode::BottomLeft:
        return {b.minX(), b.maxY() - h, w, h};
    case ContentMode::BottomRight:
        return {b.maxX() - w, b.maxY() - h, w, h};
    }
    // Reached only for a mode value outside the listed cases.
    return b;
}

View::View(const Rect& frame) {
    platform::assertMainThread();
    setFrame(frame);
}

// Subviews and recognisers are detached so that none keeps a pointer to this view.
View::~View() {
    for (auto& sub : subviews_)
        sub->superview_ = nullptr;
    for (auto& r : recognizers_)
        r->attach(nullptr);
    forgetAnimations(this);
}

void View::noteAnimatableChange(std::string_view key) {
    ui::noteAnimatableChange(this, key);
}

Rect View::frame() const {
    return frameOf(center_, bounds_, transform_);
}

Presentation View::presentation() const {
    Presentation p{center_,
                   bounds_,
                   transform_,
                   alpha_,
                   backgroundColor_,
                   layer_.cornerRadius,
                   layer_.borderWidth,
                   layer_.borderColor,
                   layer_.shadowOpacity};
    // Animated values replace the model ones only while the view is presented and no
    // ModelValuesScope is active.
    if (presented_ && !ModelValuesScope::isActive()) presentAnimatedValues(*this, p);
    return p;
}

void View::setFrame(const Rect& frame) {
    platform::assertMainThread();
    Size size = frame.size;
    Point center = frame.center();
    // Example: a transform that scales by 2 and translates by (10, 0), with a frame of 200x100
    // centred at (110, 50), gives a model size of 100x50 and a centre of (100, 50). With rotation
    // or skew (b or c non-zero), or with a zero scale, only the translation is undone and the size
    // is taken as given.
    if (!transform_.isIdentity()) {
        // The frame of a transformed view is its transformed box; undo the transform's scale and
        // translation to find the model size and centre.
        if (transform_.b == 0 && transform_.c == 0 && transform_.a != 0 && transform_.d != 0)
            size = {size.width / std::fabs(transform_.a), size.height / std::fabs(transform_.d)};
        center = {center.x - transform_.tx, center.y - transform_.ty};
    }
    // The centre is set before the bounds, so the bounds change sees the new centre when it
    // invalidates the superview.
    setCenter(center);
    // The bounds origin is kept; only the size changes.
    setBounds({bounds_.origin, size});
}

void View::setBounds(const Rect& bounds) {
    platform::assertMainThread();
    // The change is noted even when the value is equal, before the early return; the other
    // animatable setters follow the same order.
    noteAnimatableChange("bounds");
    if (bounds == bounds_) return;
    const Size old = bounds_.size;
    const bool resized = bounds.size != old;
    // A resize marks layout and invalidates the old covered area before bounds_ changes, then the
    // new area after it.
    if (resized) {
        setNeedsLayout();
        setNeedsDisplayInSuperview();
    }
    bounds_ = bounds;
    // A new origin moves everything inside (a scroll): the view itself is redrawn, nothing around it.
    if (!resized) {
        setNeedsDisplay();
        return;
    }
    setNeedsDisplayInSuperview();
    // Only subviews with a non-zero autoresizing mask follow the new size, each working from the
    // old size.
    for (const auto& subview : subviews_)
        if (subview->autoresizingMask_) subview->resizeWithOldSuperviewSize(old, bounds.size);
}

namespace {
// One axis of a frame: the flexible parts among margin-before, size and margin-after share the
// change in proportion to their lengths (equally when those are all zero).
void resizeAxis(double& origin, double& length, double oldExtent, double newExtent, bool flexBefore,
                bool flexLength, bool flexAfter) {
    // Example: old extent 300, origin 50, length 100 (so 150 after), new extent 360, with flexible
    // length and after. The total is 250, so the length grows by 60·100/250 = 24, the after margin
    // takes the other 36, and the origin stays at 50.
    const int count = int(flexBefore) + int(flexLength) + int(flexAfter);
    if (count == 0) return;
    const double delta = newExtent - oldExtent;
    const double before = origin, after = oldExtent - origin - length;
    const double total = (flexBefore ? before : 0) + (flexLength ? length : 0) + (flexAfter ? after : 0);
    // When every flexible part has zero length, the change is split evenly by count.
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    if (flexBefore) origin += share(before);
    // The length is floored at 0. The after margin is never written, because it is whatever
    // remains of the extent.
    if (flexLength) length = std::max(0.0, length + share(length));
}
} // namespace

// Works on frame(), so for a transformed view setFrame converts the result back to a model size
// and centre.
void View::resizeWithOldSuperviewSize(Size old, Size now) {
    Rect f = frame();
    const unsigned m = autoresizingMask_;
    resizeAxis(f.origin.x, f.size.width, old.width, now.width, m & FlexibleLeftMargin, m & FlexibleWidth,
               m & FlexibleRightMargin);
    resizeAxis(f.origin.y, f.size.height, old.height, now.height, m & FlexibleTopMargin, m & FlexibleHeight,
               m & FlexibleBottomMargin);
    setFrame(f);
}

void View::setCenter(Point center) {
    platform::assertMainThread();
    noteAnimatableChange("position");
    // Equal centres return before any invalidation; otherwise both the old and the new covered
    // areas are invalidated.
    if (center == center_) return;
    setNeedsDisplayInSuperview();
    center_ = center;
    setNeedsDisplayInSuperview();
}

void View::setTransform(const Transform& transform) {
    platform::assertMainThread();
    noteAnimatableChange("transform");
    // Invalidates the area covered before and after the change, because a transform moves the
    // frame.
    setNeedsDisplayInSuperview();
    transform_ = transform;
    setNeedsDisplayInSuperview();
}

void View::setAlpha(double alpha) {
    platform::assertMainThread();
    noteAnimatableChange("alpha");
    // NaN becomes 0 and other values are clamped to [0, 1]; for example 1.5 gives 1 and -0.2 gives
    // 0.
    alpha_ = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    setNeedsDisplayInSuperview();
}

void View::setHidden(bool hidden) {
    platform::assertMainThread();
    if (hidden == hidden_) return;
    hidden_ = hidden;
    setNeedsDisplayInSuperview();
}

void View::setClipsToBounds(bool clips) {
    platform::assertMainThread();
    if (clips == clipsToBounds_) return;
    clipsToBounds_ = clips;
    setNeedsDisplayInSuperview();
}

void View::setMask(std::shared_ptr<View> mask) {
    platform::assertMainThread();
    layer_.mask = std::move(mask);
    // The mask shapes the shadow too, beyond the bounds.
    setNeedsDisplay();
    setNeedsDisplayInSuperview();
}

void View::setBackgroundColor(const Color& color) {
    platform::assertMainThread();
    noteAnimatableChange("backgroundColor");
    // Setting what is already there draws nothing new (highlights are set again on every scroll).
    if (color == backgroundColor_) return;
    backgroundColor_ = color;
    setNeedsDisplay();
}

void View::setBorder(double width, const Color& color) {
    platform::assertMainThread();
    noteAnimatableChange("borderWidth");
    noteAnimatableChange("borderColor");
    // Negative widths become 0 before the comparison, so setting -1 over a width of 0 with the
    // same colour does nothing.
    width = std::max(0.0, width);
    if (width == layer_.borderWidth && color == layer_.borderColor) return;
    layer_.borderWidth = width;
    layer_.borderColor = color;
    setNeedsDisplay();
}

void View::setCornerRadius(double radius, unsigned corners) {
    platform::assertMainThread();
    noteAnimatableChange("cornerRadius");
    layer_.cornerRadius = std::max(0.0, radius);
    // Bits outside AllCorners are dropped.
    layer_.maskedCorners = corners & AllCorners;
    setNeedsDisplay();
}

void View::setShadow(const Color& color, Size offset, double opacity, double radius) {
    platform::assertMainThread();
    noteAnimatableChange("shadowOpacity");
    // The shadow lies outside the view's own display generation (a kept raster is keyed by the
    // shadow itself): the superviews count the change.
    setNeedsDisplayInSuperview();
    layer_.shadowColor = color;
    layer_.shadowOffset = offset;
    // Opacity is clamped to [0, 1] and the radius floored at 0, before the new covered area is
    // invalidated.
    layer_.shadowOpacity = std::clamp(opacity, 0.0, 1.0);
    layer_.shadowRadius = std::max(0.0, radius);
    setNeedsDisplayInSuperview();
}

void View::setNeedsLayout() {
    platform::assertMainThread();
    needsLayout_ = true;
    markLayoutBelowInAncestors();
    // Each call also tells the root that a descendant needs an update, passing no rect.
    rootView()->descendantNeedsUpdate(nullptr);
}

// The view's own count and every ancestor's count rise by one.
void View::countAsBlur() {
    ++blurs_;
    if (superview_) addBlursInAncestors(superview_, 1);
}

// Adds a signed count to from and to every ancestor; the round trip through long lets a removal
// subtract.
void View::addBlursInAncestors(View* from, long count) {
    if (count == 0) return;
    for (View* v = from; v; v = v->superview_)
        v->blurs_ = std::size_t(long(v->blurs_) + count);
}

// Only ancestors get layoutBelow_; the view itself keeps needsLayout_.
void View::markLayoutBelowInAncestors() {
    for (View* v = superview_; v; v = v->superview_)
        v->layoutBelow_ = true;
}

// Empty rects do nothing. Otherwise every view from this one up to the root has its display
// generation bumped, then the rect is reported to the root in root coordinates.
void View::setNeedsDisplayInRect(const Rect& rect) {
    platform::assertMainThread();
    if (rect.isEmpty()) return;
    bool shadowed = false;
    for (View* v = this; v; v = v->superview_) {
        ++v->displayGeneration_;
        // shadowed is true when this view or any ancestor below the root casts a shadow.
        shadowed = shadowed || (v->superview_ && v->layer_.shadowOpacity > 0);
    }
    View* root = rootView();
    // On the root the rect is already in root coordinates.
    if (root == this) {
        Rect inRoot = rect;
        root->descendantNeedsUpdate(&inRoot);
        return;
    }
    if (shadowed) {
        // A shadow is cast from all its view draws, subviews included: a change inside a shadowed
        // view changes its shadow around the changed area too, so the area grows by each shadow's
        // reach on the way up.
        Rect r = rect;
        // Each level maps through its presented geometry while presented, so an animating view
        // reports where it currently appears.
        for (const View* v = this; v->superview_; v = v->superview_) {
            const Presentation p = v->presented_ ? v->presentation() : Presentation{};
            const double spread = v->presented_ ? p.shadowSpread(v->layer_) : v->layer_.shadowSpread();
            if (spread > 0) r = r.insetBy(-spread, -spread);
            r = (v->presented_ ? p.toSuperview() : v->toSuperview()).applyBounds(r);
        }
        root->descendantNeedsUpdate(&r);
        return;
    }
    // Without shadows, the presented transform chain maps the rect straight to the root.
    Rect inRoot = presentedToRoot().applyBounds(rect);
    root->descendantNeedsUpdate(&inRoot);
}

// A view without a superview invalidates itself instead.
void View::setNeedsDisplayInSuperview() {
    if (!superview_) {
        setNeedsDisplay();
        return;
    }
    // While presented, the area the animation currently shows is invalidated as well as the model
    // frame below.
    if (presented_) {
        Presentation p = presentation();
        double spread = p.shadowSpread(layer_);
        superview_->setNeedsDisplayInRect(p.frame().insetBy(-spread, -spread));
    }
    double spread = layer_.shadowSpread();
    superview_->setNeedsDisplayInRect(frame().insetBy(-spread, -spread));
}

// Only a plain View with no subviews, presentation, fill, visible border, visible shadow or mask
// qualifies; insertion and removal use this to skip invalidation.
bool View::drawsNothing() const {
    // A subclass may draw content of its own.
    return typeid(*this) == typeid(View) && subviews_.empty() && !presented_ && backgroundColor_.isClear() &&
           (layer_.borderWidth <= 0 || layer_.borderColor.isClear()) &&
           (layer_.shadowOpacity <= 0 || layer_.shadowColor.isClear()) && !layer_.mask;
}

void View::setShouldRasterize(bool rasterize, double scale) {
    platform::assertMainThread();
    layer_.shouldRasterize = rasterize;
    // Non-positive scales become 1.
    layer_.rasterizationScale = scale > 0 ? scale : 1;
}

void View::addSubview(const ViewPtr& view) {
    insertSubview(view, subviews_.size());
}

void View::insertSubview(const ViewPtr& view, size_t index) {
    platform::assertMainThread();
    // Adding null, the view itself or one of its own ancestors is ignored, which keeps the tree
    // acyclic.
    if (!view || view.get() == this || isDescendantOf(view.get())) return;
    ViewPtr keep = view; // removing from the old superview may drop its last owner
    // Re-inserting under the same parent: erasing the view first shifts later indices down by one.
    // Example: moving A in [A, B, C] to index 2 erases it at 0 and inserts it at 1, giving [B, A,
    // C].
    if (keep->superview_ == this) {
        auto& s = subviews_;
        auto at = std::find(s.begin(), s.end(), keep);
        size_t old = static_cast<size_t>(at - s.begin());
        s.erase(at);
        if (index > old) --index;
    } else if (keep->superview_) {
        keep->removeFromSuperview();
    }
    // Indices past the end append.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
    keep->superview_ = this;
    // The new parent and its ancestors gain the subtree's blur count.
    addBlursInAncestors(this, long(keep->blurs_));
    // A view built apart may still wait for its first layout, or hold views that do.
    if (keep->needsLayout_ || keep->layoutBelow_) keep->markLayoutBelowInAncestors();
    setNeedsLayout();
    // Views that draw nothing skip invalidation.
    if (!keep->drawsNothing()) keep->setNeedsDisplayInSuperview();
    keep->didMoveToSuperview();
}

// A sibling that is not found gives the end index, so the view is appended.
void View::insertSubviewBelow(const ViewPtr& view, const View* sibling) {
    platform::assertMainThread();
    auto at = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const ViewPtr& v) { return v.get() == sibling; });
    insertSubview(view, static_cast<size_t>(at - subviews_.begin()));
}

void View::insertSubviewAbove(const ViewPtr& view, const View* sibling) {
    platform::assertMainThread();
    auto at = std::find_if(subviews_.begin(), subviews_.end(),
                           [sibling](const ViewPtr& v) { return v.get() == sibling; });
    // A missing sibling also appends.
    insertSubview(view,
                  at == subviews_.end() ? subviews_.size() : static_cast<size_t>(at - subviews_.begin()) + 1);
}

void View::removeFromSuperview() {
    platform::assertMainThread();
    View* parent = superview_;
    if (!parent) return;
    // keep holds the view alive while it is erased from the parent's list.
    ViewPtr keep = shared_from_this();
    // Invalidates while superview_ is still set, so the parent redraws the area the view covered.
    if (!drawsNothing()) setNeedsDisplayInSuperview();
    // Frames and completions come from two clocks: a completion that takes the view away can come
    // before a frame has drawn its animation's end, and only the superview redraws where the last
    // frame drew it.
    stopPresenting(this);
    std::erase(parent->subviews_, keep);
    superview_ = nullptr;
    // The parent and its ancestors lose this subtree's blur count.
    addBlursInAncestors(parent, -long(blurs_));
    parent->setNeedsLayout();
    cancelAnimations(this);
    // Animations are cancelled and didMoveToSuperview is called only after the view has fully left
    // the tree.
    didMoveToSuperview();
}

void View::bringSubviewToFront(const View* view) {
    platform::assertMainThread();
    auto at = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const ViewPtr& v) { return v.get() == view; });
    if (at == subviews_.end()) return;
    (*at)->setNeedsDisplayInSuperview();
    ViewPtr keep = *at;
    subviews_.erase(at);
    subviews_.push_back(keep);
}

void View::sendSubviewToBack(const View* view) {
    platform::assertMainThread();
    auto at = std::find_if(subviews_.begin(), subviews_.end(),
                           [view](const ViewPtr& v) { return v.get() == view; });
    if (at == subviews_.end()) return;
    (*at)->setNeedsDisplayInSuperview();
    ViewPtr keep = *at;
    subviews_.erase(at);
    subviews_.insert(subviews_.begin(), keep);
}

bool View::isDescendantOf(const View* view) const {
    for (const View* v = this; v; v = v->superview_)
        if (v == view) return true;
    return false;
}

// Depth-first search, checking the view itself before its subviews in order; the first match wins,
// and null means none was found.
ViewPtr View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

View* View::rootView() {
    View* v = this;
    while (v->superview_)
        v = v->superview_;
    return v;
}

void View::layoutIfNeeded() {
    platform::assertMainThread();
    // The flag is cleared before layoutSubviews, so a layoutSubviews that sets it again leaves it
    // marked for the next pass.
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
    }
    // Only subtrees that hold a marked view are walked: a pass for one label's change must not
    // visit every view of the window.
    if (!layoutBelow_) return;
    layoutBelow_ = false;
    auto subviews = subviews_; // layout may add or remove views
    for (auto& sub : subviews)
        sub->layoutIfNeeded();
}

// Asks for the fitting size with an empty proposed size and keeps the frame's origin.
void View::sizeToFit() {
    Size fit = sizeThatFits({});
    Rect f = frame();
    setFrame({f.origin, fit});
}

bool View::pointInside(Point point) const {
    return bounds_.contains(point);
}

View* View::hitTest(Point point) {
    // Hidden views, views with alpha below 0.01, non-interactive views and points outside the
    // bounds return null, and then none of their subviews are tried.
    if (hidden_ || alpha_ < 0.01 || !userInteractionEnabled_ || !pointInside(point)) return nullptr;
    // Subviews are tried from front to back (last added first), with the point mapped into each
    // subview's bounds coordinates.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        Point inner = (*it)->toSuperview().inverted().apply(point);
        if (View* hit = (*it)->hitTest(inner)) return hit;
    }
    return this;
}

// Uses model geometry only; presentedToRoot uses the animated values.
Transform View::toSuperview() const {
    return Presentation{.center = center_, .bounds = bounds_, .transform = transform_}.toSuperview();
}

Transform View::toRoot() const {
    // Root coordinates are the root view's bounds coordinates.
    Transform t;
    for (const View* v = this; v->superview_; v = v->superview_)
        t = t.concat(v->toSuperview());
    return t;
}

Transform View::presentedToRoot() const {
    Transform t;
    for (const View* v = this; v->superview_; v = v->superview_)
        t = t.concat(v->presented_ ? v->presentation().toSuperview() : v->toSuperview());
    return t;
}

// A null target means root coordinates.
Point View::convertPointTo(Point point, const View* to) const {
    Point inRoot = toRoot().apply(point);
    return to ? to->toRoot().inverted().apply(inRoot) : inRoot;
}

Point View::convertPointFrom(Point point, const View* from) const {
    // A null source means the point is already in root coordinates.
    Point inRoot = from ? from->toRoot().apply(point) : point;
    return toRoot().inverted().apply(inRoot);
}

// Converts two opposite corners and rebuilds a rect from them, so a flipping transform still gives
// a non-negative size; under rotation the result spans only those two corners.
Rect View::convertRectTo(const Rect& rect, const View* to) const {
    Point a = convertPointTo(rect.origin, to), b = convertPointTo({rect.maxX(), rect.maxY()}, to);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Rect View::convertRectFrom(const Rect& rect, const View* from) const {
    Point a = convertPointFrom(rect.origin, from), b = convertPointFrom({rect.maxX(), rect.maxY()}, from);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// A recogniser already on another view is removed from that view first.
void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    platform::assertMainThread();
    if (!recognizer) return;
    if (View* old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
    recognizers_.push_back(recognizer);
    recognizer->attach(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
    platform::assertMainThread();
    auto at = std::find_if(recognizers_.begin(), recognizers_.end(),
                           [recognizer](const auto& r) { return r.get() == recognizer; });
    if (at == recognizers_.end()) return;
    (*at)->attach(nullptr);
    recognizers_.erase(at);
}

} // namespace ui
