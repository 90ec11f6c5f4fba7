#include "radio/ui/UILabelLabelWithStyle.hpp"

#include "radio/ui/UIColorAppColors.hpp"
#include "radio/ui/UIFontAppFonts.hpp"
#include "ui/Screen.hpp"

#include <string>

void UILabelLabelWithStyle::setStyle(ui::Label& label, std::string_view name) {
    std::string styleName(name);
    if (ui::isTablet()) styleName += "_ipad";
    // There are no "_ipad" colours: on a tablet the label keeps the colour it had.
    if (auto color = UIColorAppColors::colorForSelector("colorFor" + styleName)) label.setTextColor(*color);
    if (auto font = UIFontAppFonts::fontForSelector("fontFor" + styleName)) label.setFont(*font);
}
