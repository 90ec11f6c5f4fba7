#include "toolbar/sections/KRInfoPanelNameSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/Label.hpp"

#include <cmath>

namespace {
constexpr int NameStyle = 26;
constexpr double LabelY = 10, LabelHeight = 60;
} // namespace

void KRInfoPanelNameSection::createContent() {
    std::string text = context() ? context()->artistName : std::string();
    if (title) text = *title;
    if (text.empty() && context()) text = sections::valueOf(context()->contentDict, "programName").stringOr();
    // Within the section's margins, and on two lines when one is too narrow (the no-data text).
    const double m = sideMargin();
    auto label = ui::make<ui::Label>(ui::Rect(m, LabelY, sections::byDevice(320, 768) - 2 * m, LabelHeight));
    label->setNumberOfLines(2);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(UIFontKovra::fontForElement(NameStyle));
    label->setText(std::move(text));
    // A tablet's font is twice a phone's in the same 60 points: two lines need more room, and the
    // section grows by what the label does.
    const double needed = std::ceil(label->sizeThatFits({label->frame().width(), 0}).height);
    if (needed > LabelHeight) {
        label->setFrame({m, LabelY, label->frame().width(), needed});
        height_ = MinimumHeight + needed - LabelHeight;
    }
    addSubview(label);
}
