/*
 * Builds the Speak Up review screen in the host's window: a coloured title bar of BarHeight across
 * the top and the toolbar Speak Up panel filling the rest. The constructor only stores its
 * arguments. start() does all the building, then steers the panel's view controller to the
 * requested panel by pressing its buttons.
 */
#include "SpeakUpScreenReview.hpp"

#include "platform/RunLoop.hpp"
#include "platform/WeakCall.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/Label.hpp"

namespace {

// The title bar over the panel, as tall as the toolbar's tab bar.
constexpr double BarHeight = 64;
// Once the start panel's own animation has ended, the form opens over the photo panel.
constexpr double FormDelay = 1.2;

} // namespace

SpeakUpScreenReview::SpeakUpScreenReview(host::Host& host, std::string panel, std::string channel)
    : host_(host)
    , panel_(std::move(panel))
    , channel_(std::move(channel)) {}

void SpeakUpScreenReview::start() {
    ui::Window& window = *host_.window();
    const double width = window.bounds().width();
    window.setBackgroundColor(ui::Color::white(0.93));
    auto bar = ui::make<ui::View>(ui::Rect(0, 0, width, BarHeight));
    bar->setBackgroundColor(ui::Color::rgba8(0x90, 0x00, 0x5A));
    auto title = ui::make<ui::Label>(ui::Rect(0, 20, width, 44));
    title->setFont(ui::Font("HelveticaNeue-Medium", 20));
    title->setTextColor(ui::Color::whiteColor());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setText("Skora radio");
    bar->addSubview(title);
    window.addSubview(bar);

    speakUp_ =
        ui::make<KRToolbarSpeakUpPanel>(ui::Rect(0, BarHeight, width, window.bounds().height() - BarHeight));
    window.addSubview(speakUp_);
    auto context = std::make_shared<KRInfoPanelContext>();
    // An empty channel leaves the context's channel name untouched.
    if (!channel_.empty()) context->channelName = channel_;
    speakUp_->prepareForContext(context);

    auto screen = speakUp_->speakUpViewController();
    // Any other panel name, such as "start", presses nothing and leaves the start panel showing.
    // "form" first opens the photo panel, then presses send after FormDelay.
    if (panel_ == "recorder") screen->audioButtonPressed();
    if (panel_ == "photo" || panel_ == "form") screen->fotoButtonPressed();
    if (panel_ == "form") {
        std::weak_ptr<KRSpeakUpViewController> weak = screen;
        // The delayed call is given only a weak pointer to the screen, not a strong one.
        platform::RunLoop::main().after(
            FormDelay, platform::weakCall(weak, &KRSpeakUpViewController::sendButtonPressed));
    }
}
