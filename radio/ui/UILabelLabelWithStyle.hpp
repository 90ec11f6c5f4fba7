#pragma once
// Named text styles on labels: the font of "fontFor" + name and the colour of "colorFor" + name
// (on a tablet the "_ipad" font). A name without an operation leaves that property as it was.

#include "ui/Label.hpp"

#include <string_view>

class UILabelLabelWithStyle {
public:
    static void setStyle(ui::Label& label, std::string_view name);
};
