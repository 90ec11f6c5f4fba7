#pragma once
// The base of every view: geometry, the tree, layout, hit testing, gesture recognisers and the layer
// properties. Views are shared (ViewPtr) and live on the main thread; a view holds its subviews and
// knows its superview weakly. Setters take effect at once (inside an animation block they also tell
// the animation which property changed; see Animation.hpp).

#include "ui/Color.hpp"
#include "ui/Geometry.hpp"
#include "ui/Layer.hpp"
#include "ui/Presentation.hpp"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class View;
class GestureRecognizer;
struct Touch;
using ViewPtr = std::shared_ptr<View>;

// How content (an image, custom drawing) is placed in the bounds; values as the platform numbers them.
enum class ContentMode {
    ScaleToFill = 0,
    AspectFit = 1,
    AspectFill = 2,
    Redraw = 3,
    Center = 4,
    Top = 5,
    Bottom = 6,
    Left = 7,
    Right = 8,
    TopLeft = 9,
    TopRight = 10,
    BottomLeft = 11,
    BottomRight = 12,
};

// Where content of a size goes inside bounds under a content mode.
Rect contentRect(ContentMode mode, Size content, const Rect& bounds);

// Which parts of a view's frame stretch when its superview's size changes (none: the frame stays).
enum AutoresizingMask : unsigned {
    FlexibleLeftMargin = 1,
    FlexibleWidth = 2,
    FlexibleRightMargin = 4,
    FlexibleTopMargin = 8,
    FlexibleHeight = 16,
    FlexibleBottomMargin = 32,
};

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(const Rect& frame = {});
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // Class name shown by dumps.
    virtual std::string className() const { return "View"; }

    // Geometry. The frame is in the superview's coordinates; bounds are the view's own, their origin
    // the scroll offset of the subviews. A transform applies about the centre.
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return bounds_; }
    void setBounds(const Rect& bounds);
    Point center() const { return center_; }
    void setCenter(Point center);
    Transform transform() const { return transform_; }
    void setTransform(const Transform& transform);

    // What is drawn now: the model values above, or where an animation carries them on the way.
    Presentation presentation() const;
    bool isPresentingAnimation() const { return presented_; }

    double alpha() const { return alpha_; }
    void setAlpha(double alpha); // clamped to 0..1
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    Color backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    bool clipsToBounds() const { return clipsToBounds_; }
    void setClipsToBounds(bool clips);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }

    // Layer properties. Animatable ones go through the setters.
    const Layer& layer() const { return layer_; }
    void setBorder(double width, const Color& color);
    void setCornerRadius(double radius, unsigned corners = AllCorners);
    void setShadow(const Color& color, Size offset, double opacity, double radius);
    void setMask(std::shared_ptr<View> mask);
    void setShouldRasterize(bool rasterize, double scale = 1);

    // The tree.
    View* superview() const { return superview_; }
    const std::vector<ViewPtr>& subviews() const { return subviews_; }
    void addSubview(const ViewPtr& view);
    void insertSubview(const ViewPtr& view, size_t index);
    void insertSubviewBelow(const ViewPtr& view, const View* sibling);
    void insertSubviewAbove(const ViewPtr& view, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* view);
    void sendSubviewToBack(const View* view);
    bool isDescendantOf(const View* view) const;
    // Depth-first, this view included.
    ViewPtr viewWithTag(int tag);
    ViewPtr sharedPtr() { return shared_from_this(); }
    // The topmost ancestor (the window when the view is on screen).
    View* rootView();
    // Whether this view or one below it shows a blurred backdrop: a renderer looks for them only
    // in such subtrees.
    bool holdsBlur() const { return blurs_ > 0; }
    // Called after the view joins or leaves a superview.
    virtual void didMoveToSuperview() {}

    // Layout: setNeedsLayout marks, layoutIfNeeded runs layoutSubviews on the marked views of this
    // subtree, parents first. On a window the marked views are laid out once a loop turn (Window.hpp).
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}
    virtual Size sizeThatFits(Size size) const { return size.isEmpty() ? bounds_.size : size; }
    void sizeToFit();
    // Marks the view (or a rect of its bounds) for redrawing. Only marks: a window redraws what was
    // marked once a loop turn. The view's own setters mark themselves; subclasses mark when their
    // content changes.
    void setNeedsDisplay() { setNeedsDisplayInRect(bounds_); }
    void setNeedsDisplayInRect(const Rect& rect);
    // Grows with every mark for display on this view or on any view below it: a renderer that keeps
    // the pixels of a view reuses them while this stays the same. The view's own shadow is not
    // counted here (it is its superview's change): what keeps its pixels keys them by the shadow.
    std::uint64_t displayGeneration() const { return displayGeneration_; }

    // Hit testing, in this view's coordinates. Hidden, transparent (alpha < 0.01) and
    // non-interactive views are not hit; subviews front-most first.
    virtual View* hitTest(Point point);
    virtual bool pointInside(Point point) const;

    // Converting between views of one tree (nullptr: the root's coordinates).
    Point convertPointTo(Point point, const View* to) const;
    Point convertPointFrom(Point point, const View* from) const;
    Rect convertRectTo(const Rect& rect, const View* to) const;
    Rect convertRectFrom(const Rect& rect, const View* from) const;
    // From this view's bounds to its superview's, one step of the above.
    Transform toSuperview() const;

    // Gesture recognisers attached to this view.
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

    // Touches that reach the view itself (no recogniser took them).
    virtual void touchesBegan(const Touch&) {}
    virtual void touchesMoved(const Touch&) {}
    virtual void touchesEnded(const Touch&) {}
    virtual void touchesCancelled(const Touch&) {}

    // Draws the view's own content in its bounds' coordinates, after the background and before the
    // subviews. The renderer has already applied the layer properties.
    virtual void draw(cairo_t*) const {}
    // Extra fields for the dump (" text=\"...\""), appended after the common ones.
    virtual void describe(std::string&) const {}

protected:
    // A view that blurs what lies behind it says so once, when it is made.
    void countAsBlur();
    // Subclasses report animatable changes of their own properties.
    void noteAnimatableChange(std::string_view key);
    // The root of a tree hears of every mark below it: a layout mark (dirty null) or a rect to
    // redraw in root coordinates. Window schedules its update pass from here.
    virtual void descendantNeedsUpdate(const Rect* /*dirty*/) {}

private:
    friend struct AnimationAccess;

    // Marks the area the view covers in its superview (its frame, widened by its shadow), where
    // it is drawn.
    void setNeedsDisplayInSuperview();
    // Whether the view puts no pixel on screen: a plain view with nothing inside, no background,
    // border or shadow, and no motion under way (a view laid over the screen to catch its taps).
    // Coming or going, it changes nothing that is drawn.
    bool drawsNothing() const;
    Transform toRoot() const;
    // To root coordinates as drawn: where a mark must go while something on the way moves.
    Transform presentedToRoot() const;
    // Adds count to the blur views held by from and its ancestors.
    static void addBlursInAncestors(View* from, long count);
    // Tells every ancestor that a view below it waits for layout.
    void markLayoutBelowInAncestors();
    // Follows the superview's change of size by the autoresizing mask.
    void resizeWithOldSuperviewSize(Size old, Size now);

    View* superview_ = nullptr;
    std::vector<ViewPtr> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    Point center_;
    Rect bounds_;
    Transform transform_;
    double alpha_ = 1;
    bool hidden_ = false;
    Color backgroundColor_ = Color::clear();
    bool clipsToBounds_ = false;
    bool opaque_ = true;
    int tag_ = 0;
    bool userInteractionEnabled_ = true;
    bool needsLayout_ = true;
    bool layoutBelow_ = false; // some view below this one is marked for layout
    std::size_t blurs_ = 0;    // blur views in this subtree, this one included
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    unsigned autoresizingMask_ = 0;
    std::uint64_t displayGeneration_ = 0;
    bool presented_ = false;
    Layer layer_;
};

// Convenience: std::make_shared for views.
template <class T, class... Args> std::shared_ptr<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

} // namespace ui
