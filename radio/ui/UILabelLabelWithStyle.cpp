#include "radio/ui/UILabelLabelWithStyle.hpp"

#include "radio/ui/UIColorAppColors.hpp"
#include "radio/ui/UIFontAppFonts.hpp"
#include "ui/Screen.hpp"

#include <string>

void UILabelLabelWithStyle::setStyle(ui::Label& label, std::string_view name) {
    std::string styleName(name);
    if (ui::isTablet()) styleName += "_ipad";
    // There are no "_ipad" colours: a tablet takes the style's one colour rather than keeping
    // whatever colour the label had before.
    auto color = UIColorAppColors::colorForSelector("colorFor" + styleName);
    if (!color && ui::isTablet()) color = UIColorAppColors::colorForSelector("colorFor" + std::string(name));
    if (color) label.setTextColor(*color);
    if (auto font = UIFontAppFonts::fontForSelector("fontFor" + styleName)) label.setFont(*font);
}
