#include "mainscreen/classic/KRClassicSpeakUpPresenter.hpp"

#include "mainscreen/classic/ClassicMetrics.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/Button.hpp"

namespace {

// The presented screen's close button, in its top right corner.
constexpr double CloseSize = 30, CloseInset = 8;

} // namespace

bool KRClassicSpeakUpPresenter::showing() const {
    if (!controller_) return false;
    auto backing = controller_->view()->superview();
    return backing && backing->superview();
}

void KRClassicSpeakUpPresenter::present(const std::shared_ptr<ui::ViewController>& host,
                                        const std::shared_ptr<KRChannelInfo>& channel) {
    if (showing()) return;
    // Contributions go up by FTP, never by mail, so no mail account is needed to send one.
    controller_ = std::make_shared<KRSpeakUpViewController>();
    auto context = std::make_shared<KRInfoPanelContext>();
    if (channel) {
        context->channelId = channel->channelId;
        context->channelName = channel->channelName;
    }
    controller_->setContext(context);
    // The form is the one the toolbar's panel shows, hint and stored contact included.
    std::weak_ptr<KRSpeakUpViewController> shown = controller_;
    controller_->setOnContactFormVisible([shown] {
        if (auto controller = shown.lock()) KRToolbarSpeakUpPanel::fillContactForm(controller);
    });
    auto screen = controller_->view();
    const double origin = KRSpeakUpViewController::PresentedOrigin.x;
    const ui::Size size = screen->bounds().size;
    // As wide as the host less the margin on both sides, as the presented position has on the left.
    screen->setFrame({screen->frame().origin, {host->view()->bounds().width() - 2 * origin, size.height}});
    controller_->presentControllerInController(host);
    auto backing = screen->superview();
    if (!backing) return;
    // The presented screen covers the host until the listener closes it.
    const double closeSize = classic::pick(CloseSize, 2 * CloseSize);
    const ui::Rect at = screen->frame();
    auto close = ui::make<ui::Button>(
        ui::Rect(at.maxX() - closeSize - CloseInset, at.y() + CloseInset, closeSize, closeSize));
    close->setImage(ui::Image::named("lukkBar"));
    std::weak_ptr<KRSpeakUpViewController> weak = controller_;
    close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto presented = weak.lock()) presented->closeButonPressed();
    });
    backing->addSubview(close);
}
