#pragma once
// Named text styles on labels: the font of "fontFor" + name and the colour of "colorFor" + name
// (on a tablet the "_ipad" ones). A name without an operation leaves that property as it was; as
// there are no "_ipad" colours, a tablet label keeps its colour.

#include "ui/Label.hpp"

#include <string_view>

class UILabelLabelWithStyle {
public:
    static void setStyle(ui::Label& label, std::string_view name);
};
