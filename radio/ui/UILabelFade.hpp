#pragma once
// The fade of a scrolling label's text: white, opaque over the first 80 % of the width, falling to
// transparent at the right edge.

#include "ui/Image.hpp"
#include "ui/Label.hpp"

class UILabelFade {
public:
    // An image of the label's bounds size at scale 1.
    static ui::ImagePtr gradientImage(const ui::Label& label);
};
