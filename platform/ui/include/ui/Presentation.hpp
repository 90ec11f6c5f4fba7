#pragma once
// What a view looks like on screen at this moment: its model values, or, for a property an animation
// carries, the value on the way from before the change to after it (Animation.hpp). The renderer
// draws these; callers and hit testing read the model values.

#include "ui/Color.hpp"
#include "ui/Geometry.hpp"
#include "ui/Layer.hpp"

namespace ui {

// The box a view of these bounds covers in its superview, centred at center under transform.
Rect frameOf(Point center, const Rect& bounds, const Transform& transform);

struct Presentation {
    Point center;
    Rect bounds;
    Transform transform;
    double alpha = 1;
    Color backgroundColor = Color::clear();
    double cornerRadius = 0;
    double borderWidth = 0;
    Color borderColor = Color::black();
    double shadowOpacity = 0;

    Rect frame() const { return frameOf(center, bounds, transform); }
    // The layer's shadow reach with the opacity drawn now.
    double shadowSpread(const Layer& layer) const;
    // Moves from a superview's bounds coordinates into this view's.
    Transform toSuperview() const;
};

// While one lives, views present their model values: a still picture of where everything is going
// (the headless client's screenshots).
class ModelValuesScope {
public:
    ModelValuesScope();
    ~ModelValuesScope();
    ModelValuesScope(const ModelValuesScope&) = delete;
    ModelValuesScope& operator=(const ModelValuesScope&) = delete;
    static bool isActive();
};

} // namespace ui
