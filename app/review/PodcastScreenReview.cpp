#include "PodcastScreenReview.hpp"

#include "mainscreen/classic/KRPodcastPlayer.hpp"
#include "platform/RunLoop.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "podcasts/ui/KRToolbarPodcastView.hpp"
#include "radio/ui/UIFontKovra.hpp"

namespace {

// The page is chosen once the programme index has had a moment to arrive.
constexpr double kPageDelay = 1.0;
constexpr int kTitleStyle = 45;

} // namespace

PodcastScreenReview::PodcastScreenReview(ui::View& window, std::int32_t station, int page) {
    const ui::Rect bounds = window.bounds();
    scroller_ = ui::make<ui::ScrollView>(bounds);
    scroller_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    window.addSubview(scroller_);
    panel_ = ui::make<KRToolbarPodcastView>(bounds);
    scroller_->addSubview(panel_);
    // The browser asks for the height of its page; the window scrolls through it, as the toolbar does.
    std::weak_ptr<ui::ScrollView> weakScroller = scroller_;
    std::weak_ptr<KRToolbarPodcastView> weakPanel = panel_;
    panel_->setSizeUpdated([weakScroller, weakPanel](float width, float height) {
        auto scroller = weakScroller.lock();
        auto panel = weakPanel.lock();
        if (!scroller || !panel) return;
        panel->setFrame({0, 0, width, height});
        scroller->setContentSize({width, height});
    });
    // What the toolbar answers by closing: playback has started.
    panel_->setRequestCloseBlock([this] { showNowPlaying(); });

    nowPlaying_ = ui::make<ui::View>(
        ui::Rect(0, bounds.height() - TitleHeight - BarHeight, bounds.width(), TitleHeight + BarHeight));
    nowPlaying_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    nowPlaying_->setBackgroundColor(ui::Color::white(0.83));
    nowPlaying_->setHidden(true);
    title_ = ui::make<ui::Label>(ui::Rect(8, 4, bounds.width() - 16, TitleHeight - 4));
    title_->setAutoresizingMask(ui::FlexibleWidth);
    title_->setFont(UIFontKovra::fontForElement(kTitleStyle));
    title_->setTextColor(ui::Color::black());
    nowPlaying_->addSubview(title_);
    window.addSubview(nowPlaying_);

    auto context = std::make_shared<KRInfoPanelContext>();
    context->channelId = station;
    panel_->prepareForContext(context);
    if (page != 0) {
        platform::RunLoop::main().after(kPageDelay, [weakPanel, page] {
            if (auto shown = weakPanel.lock()) shown->setPage(page);
        });
    }
}

PodcastScreenReview::~PodcastScreenReview() {
    if (panel_) panel_->setRequestCloseBlock(nullptr);
    for (const auto& view : {ui::ViewPtr(scroller_), nowPlaying_})
        if (view) view->removeFromSuperview();
}

void PodcastScreenReview::showNowPlaying() {
    auto& offline = KROfflinePlayer::sharedPlayer();
    const auto& info = offline.contentInfo();
    const auto found = info.find("title");
    title_->setText(found == info.end() ? std::string() : found->second.stringOr());
    if (!bar_) {
        bar_ = ui::make<KRPodcastPlayer>(ui::Rect(0, TitleHeight, nowPlaying_->bounds().width(), BarHeight));
        bar_->setAutoresizingMask(ui::FlexibleWidth);
        nowPlaying_->addSubview(bar_);
    }
    // Space and the media keys pause and resume what plays.
    KRPlaybackManager::sharedManager().makeStreamCurrent(bar_);
    nowPlaying_->setHidden(false);
    // The list keeps clear of the bar: its last rows can still be scrolled into view.
    ui::Rect frame = scroller_->frame();
    frame.size.height = nowPlaying_->frame().y();
    scroller_->setFrame(frame);
}
