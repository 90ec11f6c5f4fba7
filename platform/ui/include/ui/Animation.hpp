#pragma once
// View animations with model-value semantics: the changes are applied at once (a view's properties
// always read their final values, and hit testing follows them). What is drawn moves: each changed
// property among position, bounds, transform, alpha, backgroundColor, cornerRadius, borderWidth,
// borderColor and shadowOpacity presents a value from what was drawn before the change to the new
// value, over the duration after the delay, on the curve (the standard cubic Béziers). Frames come
// from the FrameClock while anything is on its way, and from nothing once all has arrived.
//
// - A later animation of a property takes over from where the earlier one is drawn; with
//   beginFromCurrentState the earlier one goes on being drawn through the later one's delay and the
//   later one starts from where it is then.
// - Removing a view from its superview ends its animations: it is drawn with its model values.
// - The completion runs on the main run loop after delay + duration with finished = true.
// - A later animation that changes the same property of the same view takes it over: the earlier
//   animation's completion runs at once with finished = false.
// - A duration of zero or less applies at once; the completion is posted to the loop (finished =
//   true), as is the completion of an animation that changed nothing animatable.
// Main thread only.

#include "ui/Presentation.hpp"

#include <functional>
#include <string_view>

namespace ui {

class View;

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

struct AnimationOptions {
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool allowUserInteraction = false;
    bool beginFromCurrentState = false;
};

using AnimationCompletion = std::function<void(bool finished)>;

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion = {},
             AnimationOptions options = {});
// Runs changes outside any animation even when called inside an animation block.
void performWithoutAnimation(const std::function<void()>& changes);

// For views: a property of `view` named `key` ("position", "bounds", "alpha", "transform",
// "backgroundColor", "cornerRadius", ...) changed.
void noteAnimatableChange(const View* view, std::string_view key);
// Ends the pending animations that touch view (completion with finished = false).
void cancelAnimations(const View* view);
// A view leaving its superview, called while it is still there: from now on the view shows its model
// values, and the superview redraws where the last frame drew it (its completions are left to
// cancelAnimations).
void stopPresenting(const View* view);
// A view being destroyed: its properties leave every animation, which still completes on time.
void forgetAnimations(const View* view);
// Ends every pending animation (finished = false); tests call it between cases.
void cancelAllAnimations();
// Tests: animations whose completion has not run, and whether one holds a view's property.
size_t pendingAnimationCount();
bool isAnimating(const View* view, std::string_view key);

// For View::presentation(): overlays the values the view's animations draw now.
void presentAnimatedValues(const View& view, Presentation& presentation);
// Whether any view draws something other than its model values.
bool isPresentingAnimations();
// Whether what view draws inside its own layer changes with the clock: a property of its content
// (its bounds, colours, corners, border, shadow) or any property of a view inside it is on its way.
// Its own position, transform and alpha only move or fade the layer as a whole.
bool isAnimatingContent(const View& view);

} // namespace ui
