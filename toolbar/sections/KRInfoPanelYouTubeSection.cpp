/*
 * Builds a video preview section. It uses the picture from youTube.image once pictures() has it
 * loaded, and otherwise the built-in "youtubeInclPlay" image. The preview is scaled to the content
 * width, with a translucent title bar over its top edge. A play mark is added only over a loaded
 * picture. A tap recognizer calls videoTapped. When the loaded picture arrives, rebuild() calls
 * createContent again and the preview swaps in.
 */
#include "toolbar/sections/KRInfoPanelYouTubeSection.hpp"

#include "platform/Log.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <cstdio>

namespace {
constexpr int TitleStyle = 41;
constexpr double TitleBarHeight = 26; // also on tablets
} // namespace

void KRInfoPanelYouTubeSection::createContent() {
    ui::ImagePtr preview;
    bool fromAddress = false;
    // The state() call also starts the load. While it is Loading or has Failed, the built-in image
    // is shown.
    if (!youTube.image.empty() && pictures().state(youTube.image) == KRSectionPictures::State::Loaded) {
        preview = pictures().image(youTube.image);
        fromAddress = true;
    }
    if (!preview) preview = ui::Image::named("youtubeInclPlay");
    // Without a usable image the section has height 0 and adds nothing.
    if (!preview || preview->size().width <= 0) {
        setContentHeight(0);
        return;
    }
    const ui::Size size = preview->size();
    char sizeText[64];
    std::snprintf(sizeText, sizeof sizeText, "{%g, %g}", size.width, size.height);
    platform::logf("YouTube preview size = %s", sizeText);
    const double m = sideMargin();
    const double t = topMagin();
    const double d = contentSize().width - 2 * m;
    // The height keeps the picture's shape. For example, a 480x360 preview at d = 300 is 225 high.
    const double height = size.height * d / size.width;
    setContentHeight(t + height + bottomMargin());

    auto image = ui::make<ui::ImageView>(ui::Rect(m, t, d, height));
    image->setContentMode(ui::ContentMode::AspectFit);
    image->setImage(preview);
    addSubview(image);

    auto bar = ui::make<ui::View>(ui::Rect(m, t, d, TitleBarHeight));
    bar->setBackgroundColor(ui::Color::white(0, 0.7));
    // The title is placed in the bar's own coordinates.
    auto title = ui::make<ui::Label>(ui::Rect(m, 0, d - 2 * m, TitleBarHeight));
    title->setTextColor(ui::Color::white(1, 1));
    title->setFont(UIFontKovra::fontForElement(TitleStyle));
    title->setText(youTube.title);
    bar->addSubview(title);
    addSubview(bar);

    // rebuild() removes subviews but not gesture recognizers, so the tap is added only on the
    // first build.
    if (gestureRecognizers().empty()) {
        // A weak pointer keeps the recognizer from holding the section alive. The cast is needed
        // because weak_from_this yields a View.
        std::weak_ptr<ui::View> weakSelf = weak_from_this();
        addGestureRecognizer(
            std::make_shared<ui::TapGestureRecognizer>([weakSelf](ui::GestureRecognizer& tap) {
                if (tap.state() != ui::GestureState::Ended) return;
                if (auto self = std::dynamic_pointer_cast<KRInfoPanelYouTubeSection>(weakSelf.lock()))
                    self->videoTapped();
            }));
    }

    // The built-in preview has its own play mark, so only a loaded picture gets one, centred over
    // it.
    if (fromAddress) {
        const ui::ImagePtr play = ui::Image::named("youtubePlaybtn");
        const ui::Size playSize = sections::sizeOf(play);
        auto mark =
            ui::make<ui::ImageView>(ui::Rect(m + (d - playSize.width) / 2, t + (height - playSize.height) / 2,
                                             playSize.width, playSize.height));
        mark->setImage(play);
        addSubview(mark);
    }
    addTitle("YouTube", "metaYoutube");
    addMoreIcon();
}

void KRInfoPanelYouTubeSection::videoTapped() {
    platform::log("Video tapped");
    KRInAppBrowser::openURL(youTube.url);
}
