/*
 * Stacks a news item's title, lead text and body down the content width, each in its own font
 * style with an 8-point gap, and sizes the section to end 10 points below the last block.
 */
#include "toolbar/sections/KRInfoPanelNewsSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionText.hpp"

namespace {
constexpr double TextGap = 8;
struct Block {
    const char* key;
    int style;
};
// The keys are read in this order, so the title sits on top and the body at the bottom.
constexpr Block Blocks[] = {{"Title", 27}, {"LeadText", 28}, {"Text", 29}};
} // namespace

void KRInfoPanelNewsSection::createContent() {
    const double m = sideMargin();
    const double d = contentSize().width - 2 * m;
    double y = 15;
    for (const auto& block : Blocks)
        y = sections::addText(*this, sections::textOf(content, block.key),
                              UIFontKovra::fontForElement(block.style), {m, y}, d, ui::TextAlignment::Left,
                              TextGap);
    setContentHeight(y + 10);
}
