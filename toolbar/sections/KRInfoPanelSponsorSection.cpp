/*
 * Stacks the link bar for the "socialMediaInfo" list at the top, records its address in linkUrl,
 * and adds the sponsor line below it when the context holds a "sponsor" dictionary.
 */
#include "toolbar/sections/KRInfoPanelSponsorSection.hpp"

#include "toolbar/sections/KRLinkBar.hpp"
#include "toolbar/sections/KRSponsorLine.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"

void KRInfoPanelSponsorSection::createContent() {
    const auto& links = content["socialMediaInfo"];
    linkUrl = KRLinkBar::linkIn(links);
    double y = KRLinkBar::addToSection(*this, links, 0);
    const auto& sponsor =
        context() ? sections::valueOf(context()->contentDict, "sponsor") : platform::Value::null();
    if (sponsor.isDictionary()) {
        // Taller labels and an unclipped logo than the editorial line.
        KRSponsorLine::addToSection(*this, sponsor, y, {26, false}, pictures());
        y += sections::byDevice(24, 48);
    }
    setContentHeight(y + 10);
}
