/*
 * Shows the Spotify title, the logo as a button at a fixed x, and a two-line label to its left. A
 * tap on the button opens the entry's "Value" address in the in-app browser.
 */
#include "toolbar/sections/KRInfoPanelSpotifySection.hpp"

#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/Label.hpp"

using sections::byDevice;

namespace {
constexpr int LabelStyle = 42;
}

void KRInfoPanelSpotifySection::createContent() {
    addTitle("Spotify", "metaSpotify");
    const double m = sideMargin();
    const double t = topMagin();
    const ui::ImagePtr logo = ui::Image::named("spotifyBigLogo");
    const ui::Size logoSize = sections::sizeOf(logo);
    auto button =
        ui::make<UIButtonWithBlock>(ui::Rect(byDevice(190, 640), t, logoSize.width, logoSize.height));
    button->setImage(logo);
    // A missing "Value" leaves the address empty, and the button still calls openURL with it.
    const std::string url = sections::textOf(content, "Value").value_or("");
    // The address is copied into the block, so later changes to content do not change what a tap
    // opens.
    button->setActionBlock([url] {
        platform::logf("Opengin link: %s", platform::loggableAddress(url).c_str());
        KRInAppBrowser::openURL(url);
    });
    addSubview(button);
    // The label fills the column left of the button and takes the logo's height.
    auto label = ui::make<ui::Label>(ui::Rect(m, t, byDevice(160, 320) - 2 * m, logoSize.height));
    label->setFont(UIFontKovra::fontForElement(LabelStyle));
    // Two lines where the narrow column cannot hold the text on one.
    label->setNumberOfLines(2);
    label->setLineBreakMode(ui::LineBreakMode::WordWrap);
    label->setText("Spill av sang i Spotify:");
    addSubview(label);
    // The height follows the logo alone; the label never makes the section taller.
    setContentHeight(t + logoSize.height + bottomMargin());
}
