#include "toolbar/sections/KRInfoPanelNameSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionHelpers.hpp"
#include "ui/Label.hpp"

namespace {
constexpr int NameStyle = 26;
}

void KRInfoPanelNameSection::createContent() {
    std::string text = context() ? context()->artistName : std::string();
    if (title) text = *title;
    if (text.empty() && context()) text = sections::valueOf(context()->contentDict, "programName").stringOr();
    auto label = ui::make<ui::Label>(ui::Rect(0, 10, sections::byDevice(320, 768), 60));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(UIFontKovra::fontForElement(NameStyle));
    label->setText(std::move(text));
    addSubview(label);
}
