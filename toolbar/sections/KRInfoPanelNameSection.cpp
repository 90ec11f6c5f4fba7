#include "toolbar/sections/KRInfoPanelNameSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/Label.hpp"

namespace {
constexpr int NameStyle = 26;
}

void KRInfoPanelNameSection::createContent() {
    std::string text = context() ? context()->artistName : std::string();
    if (title) text = *title;
    if (text.empty() && context()) text = sections::valueOf(context()->contentDict, "programName").stringOr();
    // Within the section's margins, and on two lines when one is too narrow (the no-data text).
    const double m = sideMargin();
    auto label = ui::make<ui::Label>(ui::Rect(m, 10, sections::byDevice(320, 768) - 2 * m, 60));
    label->setNumberOfLines(2);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(UIFontKovra::fontForElement(NameStyle));
    label->setText(std::move(text));
    addSubview(label);
}
