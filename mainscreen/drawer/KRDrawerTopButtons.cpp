#include "mainscreen/drawer/KRDrawerTopButtons.hpp"

#include "platform/Log.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/ui/UIButtonWithBlock.hpp"
#include "radio/ui/UILabelLabelWithStyle.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace {

// Four slots share the button row; "Send inn" takes the rightmost.
constexpr double kSlotShare = 0.25;
constexpr int kRezazSlot = 3;
// The Speak Up panel inside the popup (tablets in brackets): (0, 140, 320, 300) [(0, 280, 768, 600)].
const ui::Rect kRezazFrame{0, 140, 320, 300}, kTabletRezazFrame{0, 280, 768, 600};
const ui::Rect kRezazHostFrame{0, 0, 100, 100};

} // namespace

KRDrawerTopButtons::KRDrawerTopButtons(const KRDrawerOutlets& outlets, Hooks hooks)
    : outlets_(outlets)
    , hooks_(std::move(hooks)) {}

void KRDrawerTopButtons::createTopButtonsForChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    auto container = outlets_.channelButtonContainer.lock();
    if (!container) return;
    for (auto subviews = container->subviews(); const auto& subview : subviews)
        subview->removeFromSuperview();
    const double c = std::floor(container->bounds().width() * kSlotShare);
    const ui::Size size{c, container->bounds().height()};
    std::weak_ptr<KRDrawerTopButtons> weak = weak_from_this();
    addButtonToContainer(*container, kRezazSlot * c, size, "Send inn", "Send inn(rezaz)")
        ->setActionBlock([weak] {
            if (auto buttons = weak.lock()) buttons->openRezazPopup();
        });
    if (!channel) {
        // Until a channel comes the launch picture lies behind the row, dark: its black title would
        // not read there.
        for (const auto& subview : container->subviews())
            if (auto title = std::dynamic_pointer_cast<ui::Label>(subview))
                title->setTextColor(ui::Color::whiteColor());
        return;
    }
    double x = (kRezazSlot - 1) * c;
    struct Page {
        const std::string& address;
        const char* title;
        const char* icon;
    };
    const Page pages[] = {{channel->navigationPodcast, "Podkast", "Podcast"},
                          {channel->navigationVideo, "Video", "Video"},
                          {channel->navigationRecent, "Aktuelt", "Aktuelt"}};
    for (const auto& page : pages) {
        if (page.address.empty()) continue;
        addButtonToContainer(*container, x, size, page.title, page.icon)
            ->setActionBlock([weak, url = page.address] {
                if (auto buttons = weak.lock()) buttons->hooks_.openPopupViewWithUrl(url);
            });
        x -= c;
    }
}

std::shared_ptr<UIButtonWithBlock> KRDrawerTopButtons::addButtonToContainer(ui::View& container, double x,
                                                                            ui::Size size,
                                                                            const std::string& title,
                                                                            const std::string& icon) {
    const double c = size.width;
    const bool tablet = ui::isTablet();
    const double titleY = tablet ? TabletButtonTitleY : ButtonTitleY;
    // The whole square takes taps, but the icon is centred in the band above the title: centred in
    // the square it would sit under the title's text.
    auto button = ui::make<UIButtonWithBlock>(ui::Rect{x, 0, c, c});
    button->setImage(ui::Image::named(icon));
    button->setContentEdgeInsets({.bottom = std::max(0.0, c - titleY)});
    container.addSubview(button);
    auto label =
        ui::make<ui::Label>(ui::Rect{x, titleY, c, tablet ? TabletButtonTitleHeight : ButtonTitleHeight});
    label->setText(title);
    label->setTextAlignment(ui::TextAlignment::Center);
    UILabelLabelWithStyle::setStyle(*label, "MenuTitle");
    label->setUserInteractionEnabled(false);
    container.addSubview(label);
    return button;
}

void KRDrawerTopButtons::topButtonsTapped(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended) return;
    platform::log("Top tapped");
    openRezazPopup();
}

void KRDrawerTopButtons::openRezazPopup() {
    // The panel's own preparation sends "speakUpOpen": one event per opening.
    auto host = ui::make<ui::View>(kRezazHostFrame);
    host->setBackgroundColor(ui::Color::clear());
    // The Speak Up screen only needs the station its contribution is for.
    auto context = std::make_shared<KRInfoPanelContext>();
    if (auto channel = hooks_.selectedChannel()) {
        context->channelId = channel->channelId;
        context->channelName = channel->channelName;
    }
    auto panel = ui::make<KRToolbarSpeakUpPanel>(ui::isTablet() ? kTabletRezazFrame : kRezazFrame);
    panel->setTag(kRezazSlot);
    panel->setOwnerViewController(hooks_.owner());
    panel->prepareForContext(context);
    host->addSubview(panel);
    // A tap beside the screen's fields ends their editing.
    std::weak_ptr<KRToolbarSpeakUpPanel> weakPanel = panel;
    host->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakPanel](ui::GestureRecognizer& tap) {
            if (auto shown = weakPanel.lock()) shown->tappedOutside(tap);
        }));
    hooks_.openPopupViewWithContentView(host);
}
