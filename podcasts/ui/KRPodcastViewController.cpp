/*
 * Runs the podcast panel: a programme grid, a programme's episode list, the recent episodes and
 * the downloads, switched by a three-segment control or by tapping a grid cell. The view comes
 * from a layout file with weakly held outlets; configureCollectionForStation must follow before
 * any data shows, creating the service, wiring the grid and asking for the index. Every page
 * change goes through enterPage, which bumps pageToken_; each delayed fade or service reply
 * carries its token and is dropped once isCurrent reports a newer page. The host gets wanted
 * heights through sizeRequestBlock_ and close requests through requestCloseBlock_.
 */
#include "podcasts/ui/KRPodcastViewController.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "platform/WeakCall.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "podcasts/ui/KRPodcastLayouts.hpp"
#include "podcasts/ui/KRPodcastListCell.hpp"
#include "podcasts/ui/KRPodcastPlaybackContext.hpp"
#include "podcasts/ui/KRPodcastViewCell.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/AlertView.hpp"
#include "ui/Animation.hpp"
#include "ui/LayoutLoader.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr const char* kRecentTitle = "Recent";
constexpr const char* kDownloadsTitle = "Downloads";
constexpr int kEmptyLabelStyle = 18;
// Where the empty text stands: under the segment control, across the screen.
constexpr double kEmptyLabelY = 40, kEmptyLabelHeight = 80;
constexpr double kListTitleSize = 16, kTabletListTitleSize = 32;
// Below the tablet's doubled header as well.
double emptyLabelY() {
    // Phone 40, tablet 80, matching the header that doubleTheHeader doubles.
    return ui::isTablet() ? 2 * kEmptyLabelY : kEmptyLabelY;
}

} // namespace

// The grid's and the list's questions, answered by the screen while it lives.
struct KRPodcastViewController::GridSource : ui::CollectionViewDataSource, ui::CollectionViewDelegate {
    // Weak, so neither source keeps the screen alive; once the screen is gone, the grid and list
    // see no items and selections do nothing.
    std::weak_ptr<KRPodcastViewController> owner;
    int numberOfItems(ui::CollectionView&, int) override {
        auto self = owner.lock();
        return self ? self->numberOfItems() : 0;
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItem(ui::CollectionView& view,
                                                        ui::IndexPath path) override {
        auto cell = std::dynamic_pointer_cast<KRPodcastViewCell>(
            view.dequeueReusableCell(KRPodcastViewCell::ReuseIdentifier, path));
        auto self = owner.lock();
        // An index past the current programmes leaves the dequeued cell as it is instead of
        // reading out of range.
        if (cell && self && path.item < self->numberOfItems())
            cell->configureWithPodcast(*self->podcasts_[static_cast<size_t>(path.item)]);
        return cell;
    }
    void didSelectItem(ui::CollectionView&, ui::IndexPath path) override {
        if (auto self = owner.lock()) self->itemSelected(path.item);
    }
};

struct KRPodcastViewController::ListSource : ui::TableViewDataSource, ui::TableViewDelegate {
    std::weak_ptr<KRPodcastViewController> owner;
    int numberOfRows(ui::TableView&, int) override {
        auto self = owner.lock();
        return self ? self->numberOfRows() : 0;
    }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& view, ui::IndexPath path) override {
        auto cell = view.dequeueReusableCell(ListCellIdentifier, path);
        auto self = owner.lock();
        if (!cell || !self) return cell;
        cell->textLabel().setFont(
            ui::Font::systemFont(ui::isTablet() ? kTabletListTitleSize : kListTitleSize));
        cell->textLabel().setText(self->rowTitle(path.item));
        cell->detailTextLabel().setText(self->rowDetail(path.item));
        // Download rows play straight away, so only the other pages show the mark leading on to
        // the alert.
        if (auto list = std::dynamic_pointer_cast<KRPodcastListCell>(cell))
            list->setShowsDisclosure(self->page_ != Page::Downloads);
        // Forces a new layout so the labels' widths follow the mark's new visibility.
        cell->setNeedsLayout();
        return cell;
    }
    void didSelectRow(ui::TableView&, ui::IndexPath path) override {
        if (auto self = owner.lock()) self->rowSelected(path.item);
    }
};

// The sources' owner is set later, in loadView and configureCollectionForStation, because weakSelf
// needs shared_from_this, which a constructor cannot use.
KRPodcastViewController::KRPodcastViewController()
    : gridSource_(std::make_shared<GridSource>())
    , listSource_(std::make_shared<ListSource>()) {}

KRPodcastViewController::~KRPodcastViewController() = default;

std::weak_ptr<KRPodcastViewController> KRPodcastViewController::weakSelf() {
    // Valid only once the screen is owned by a shared_ptr; shared_from_this throws before that.
    return std::static_pointer_cast<KRPodcastViewController>(shared_from_this());
}

void KRPodcastViewController::loadView() {
    // Must come before loading, so the layout's class names resolve when the file is read.
    registerPodcastLayoutClasses();
    ui::LayoutBindings bindings;
    bindings.outlet("segmentControl", segmentControl_);
    bindings.outlet("collectionView", collectionView_);
    bindings.outlet("tableView", tableView_);
    bindings.outlet("backButton", backButton_);
    bindings.outlet("titleLabel", titleLabel_);
    bindings.outlet("activityIndicator", activityIndicator_);
    auto weak = weakSelf();
    bindings.action("backButtonPressed",
                    platform::weakCall(weak, &KRPodcastViewController::backButtonPressed));
    auto loaded = ui::LayoutLoader::load(className(), bindings);
    if (!loaded) {
        // The error names the file and the element; an empty screen beats a crash.
        ui::ViewController::loadView();
        return;
    }
    setView(loaded.root);
    if (auto control = segmentControl_.lock()) {
        // Segment 0 is the programme grid, as segmentSelected maps it.
        control->setSelectedSegmentIndex(0);
        control->addAction(ui::ControlEvent::ValueChanged, [weak](ui::Control& sender) {
            auto self = weak.lock();
            if (auto segments = dynamic_cast<ui::SegmentedControl*>(&sender); self && segments)
                self->segmentSelected(*segments);
        });
    }
    if (auto grid = collectionView_.lock()) {
        // Item sizes are set only when the grid's layout is a flow layout.
        if (auto flow = dynamic_cast<ui::FlowLayout*>(&grid->layout())) configureGridLayout(*flow);
    }
    if (auto list = tableView_.lock()) {
        list->registerCell(ListCellIdentifier, [] { return ui::make<KRPodcastListCell>(); });
        listSource_->owner = weak;
        list->setTableDataSource(listSource_);
        list->setTableDelegate(listSource_);
    }
    if (auto title = titleLabel_.lock()) title->setFont(ui::Font::boldSystemFont(ui::isTablet() ? 34 : 17));
    // Runs after setView, since it reads the bound views' frames and the root's width.
    if (ui::isTablet()) doubleTheHeader();
}

// The layout is a phone's: on a tablet the header above the grid and the list (the segments, or the
// back button with the programme's title) is twice as high and its titles twice as large, and the
// grid and the list start below it.
void KRPodcastViewController::doubleTheHeader() {
    const double width = view()->bounds().width();
    // Each keeps its margins to the screen's edges, doubled.
    auto doubled = [width](const ui::View& v) {
        const ui::Rect f = v.frame();
        const double right = v.autoresizingMask() & ui::FlexibleWidth ? width - f.maxX() : -1;
        // Example on a 768-wide root: a flexible view at x 10 and width 748 has a right margin of
        // 10, so it becomes x 20 and width 728; a fixed-width view just doubles its width.
        const double w = right < 0 ? 2 * f.width() : width - 2 * f.x() - 2 * right;
        return ui::Rect(2 * f.x(), 2 * f.y(), w, 2 * f.height());
    };
    if (auto control = segmentControl_.lock()) {
        control->setFrame(doubled(*control));
        control->setFont(ui::Font::systemFont(2 * control->font().size()));
    }
    if (auto back = backButton_.lock()) back->setFrame(doubled(*back));
    if (auto title = titleLabel_.lock()) title->setFrame(doubled(*title));
    for (const std::shared_ptr<ui::View>& below :
         {std::shared_ptr<ui::View>(collectionView_.lock()), std::shared_ptr<ui::View>(tableView_.lock())}) {
        if (!below) continue;
        const ui::Rect f = below->frame();
        // The top doubles while the bottom edge stays put: y 44 and height 300 become y 88 and
        // height 256, with the bottom at 344 both times.
        below->setFrame({f.x(), 2 * f.y(), f.width(), f.height() - f.y()});
    }
}

void KRPodcastViewController::viewWillAppear(bool) {
    // The label only exists after configureCollectionForStation; before that there is nothing to
    // place.
    if (emptyPodcastLabel_)
        emptyPodcastLabel_->setFrame({0, emptyLabelY(), view()->bounds().width(), kEmptyLabelHeight});
}

void KRPodcastViewController::configureCollectionForStation(std::int64_t stationId) {
    platform::assertMainThread();
    platform::log("Configuring collection");
    // Each call creates a fresh service; updateCollectionForStation reuses it instead.
    podcastService_ = KRPodcastService::create();
    stationId_ = stationId;
    auto root = view();
    auto weak = weakSelf();
    if (auto grid = collectionView_.lock()) {
        gridSource_->owner = weak;
        grid->setDataSource(gridSource_);
        grid->setCollectionDelegate(gridSource_);
        grid->registerCell(KRPodcastViewCell::ReuseIdentifier, [] { return ui::make<KRPodcastViewCell>(); });
    }
    emptyPodcastLabel_ = ui::make<ui::Label>();
    emptyPodcastLabel_->setText(EmptyText);
    emptyPodcastLabel_->setTextColor(ui::Color::black());
    emptyPodcastLabel_->setTextAlignment(ui::TextAlignment::Center);
    emptyPodcastLabel_->setFont(UIFontKovra::fontForElement(kEmptyLabelStyle));
    emptyPodcastLabel_->setHidden(true);
    // The host adds this view as a plain subview, so the appearance call may never come: the label
    // gets its frame now.
    emptyPodcastLabel_->setFrame({0, emptyLabelY(), root->bounds().width(), kEmptyLabelHeight});
    emptyPodcastLabel_->setAutoresizingMask(ui::FlexibleWidth);
    root->addSubview(emptyPodcastLabel_);

    if (auto spinner = activityIndicator_.lock()) spinner->startAnimating();
    // The grid's height is requested before the index comes, so the panel has its size while the
    // spinner runs.
    requestSize(ui::isTablet() ? TabletGridHeight : GridHeight);
    requestIndex();
}

void KRPodcastViewController::updateCollectionForStation(std::int64_t stationId) {
    // Without a service nothing is wired yet, so the first call does the full setup.
    if (!podcastService_) return configureCollectionForStation(stationId);
    stationId_ = stationId;
    if (emptyPodcastLabel_) emptyPodcastLabel_->setHidden(true);
    requestIndex();
}

void KRPodcastViewController::requestIndex() {
    auto weak = weakSelf();
    podcastService_->requestPodcastIndex(platform::weakCall(weak, &KRPodcastViewController::indexArrived),
                                         stationId_);
}

// Replaces the programmes, reloads the grid and starts thumbnail loads sized to fill the cell's
// thumbnail square. This reply carries no token: the grid's data is refreshed on any page, but the
// spinner and the empty text are touched only on the programmes page.
void KRPodcastViewController::indexArrived(const KRPodcastChannelList& programmes) {
    platform::assertMainThread();
    podcasts_ = programmes;
    if (auto grid = collectionView_.lock()) grid->reloadData();
    // The grid shows at once; each thumbnail takes its cell's place when it comes.
    auto weak = weakSelf();
    podcastService_->loadThumbnails(
        podcasts_, KRImageBound::filling(KRPodcastViewCell::thumbnailSize()),
        [weak](const std::shared_ptr<KRPodcastChannel>& programme) {
            auto self = weak.lock();
            auto grid = self ? self->collectionView_.lock() : nullptr;
            if (!grid) return;
            // The programme is found by pointer, so a thumbnail for a programme from an index that
            // has since been replaced matches nothing and is dropped.
            const auto found = std::find(self->podcasts_.begin(), self->podcasts_.end(), programme);
            if (found == self->podcasts_.end()) return;
            const int item = static_cast<int>(found - self->podcasts_.begin());
            // Only a cell the grid hands back for that item is refreshed; other cells pick up the
            // thumb when GridSource configures them.
            if (auto cell = std::dynamic_pointer_cast<KRPodcastViewCell>(grid->cellForItem({0, item})))
                cell->configureWithPodcast(*programme);
        });
    platform::log("Podcast colection loaded");
    // The index belongs to the grid page: a listener who has moved on keeps the list in view.
    if (page_ != Page::Programmes) return;
    if (auto spinner = activityIndicator_.lock()) spinner->stopAnimating();
    if (podcasts_.empty() && emptyPodcastLabel_) emptyPodcastLabel_->setHidden(false);
}

void KRPodcastViewController::segmentSelected(ui::SegmentedControl& control) {
    // The indexes follow the control's segments: programmes, newest, downloaded; any other index
    // is ignored.
    switch (control.selectedSegmentIndex()) {
    case 0:
        return showPodcastIndex();
    case 1:
        return showRecentEpisodes();
    case 2:
        return showDownloadedEpisodes();
    default:
        return;
    }
}

unsigned KRPodcastViewController::enterPage(Page page) {
    page_ = page;
    // Each page entry gets a new token; callbacks compare the token they were started with against
    // it through isCurrent.
    return ++pageToken_;
}

void KRPodcastViewController::requestSize(int height) {
    // Does nothing without a host block.
    if (sizeRequestBlock_) sizeRequestBlock_(height);
}

void KRPodcastViewController::fadeGridThen(unsigned token, std::function<void()> then) {
    auto grid = collectionView_.lock();
    auto weak = weakSelf();
    // Fades the grid out. The completion ignores whether the fade finished and checks only the
    // token, so a cancelled fade whose page has moved on runs nothing.
    ui::animate(
        FadeDuration,
        [grid] {
            if (grid) grid->setAlpha(0);
        },
        [weak, token, then = std::move(then)](bool) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(token)) return;
            if (auto spinner = self->activityIndicator_.lock()) spinner->startAnimating();
            then();
        });
}

void KRPodcastViewController::backButtonPressed() {
    showPodcastIndex();
}

void KRPodcastViewController::showPodcastIndex() {
    // Entering the page bumps the token first, so fades and replies from the pages left behind do
    // nothing when they land.
    enterPage(Page::Programmes);
    if (auto back = backButton_.lock()) back->setHidden(true);
    if (auto control = segmentControl_.lock()) control->setHidden(false);
    if (auto list = tableView_.lock()) list->setHidden(true);
    if (auto grid = collectionView_.lock()) {
        // A pending fade is stopped so it cannot leave the returned grid transparent.
        ui::cancelAnimations(grid.get());
        grid->setHidden(false);
        grid->setAlpha(1);
    }
    if (auto title = titleLabel_.lock()) title->setHidden(true);
    if (auto spinner = activityIndicator_.lock()) spinner->stopAnimating();
    // The empty text follows the programmes already held; if the index is still on its way,
    // indexArrived shows the text.
    if (emptyPodcastLabel_) emptyPodcastLabel_->setHidden(!podcasts_.empty());
    requestSize(ui::isTablet() ? TabletGridHeight : GridHeight);
}

void KRPodcastViewController::itemSelected(int item) {
    if (item < 0 || item >= numberOfItems()) return;
    platform::log("Podcast cell selected");
    showEpisodesForPodcast(podcasts_[static_cast<size_t>(item)]);
}

void KRPodcastViewController::showEpisodesForPodcast(const std::shared_ptr<KRPodcastChannel>& podcast) {
    if (!podcast) return;
    // The list hides at once; the episodes are requested only after the grid has faded, under the
    // same token.
    const unsigned token = enterPage(Page::Episodes);
    if (auto list = tableView_.lock()) list->setHidden(true);
    if (emptyPodcastLabel_) emptyPodcastLabel_->setHidden(true);
    auto weak = weakSelf();
    fadeGridThen(token, [weak, podcast, token] {
        if (auto self = weak.lock()) self->requestFeedForPodcast(podcast, token);
    });
    KRAnalytics::eventWithName("podcastSubSectionOpen", podcast->title);
}

void KRPodcastViewController::requestFeedForPodcast(const std::shared_ptr<KRPodcastChannel>& podcast,
                                                    unsigned token) {
    auto weak = weakSelf();
    // The reply's episodes are read from podcast->items, so they are copied only when the reply
    // comes.
    podcastService_->requestPodcastsForChannel(podcast, [weak, podcast, token] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(token)) return;
        self->podcastTitle_ = podcast->title;
        self->episodes_ = podcast->items;
        if (auto list = self->tableView_.lock()) list->reloadData();
        self->showTableViewWithBackButton(true, podcast->title);
    });
}

void KRPodcastViewController::showRecentEpisodes() {
    const unsigned token = enterPage(Page::Recent);
    if (auto list = tableView_.lock()) list->setHidden(true);
    auto weak = weakSelf();
    // stationId_ is read when the fade ends, so a station change during the fade is already taken
    // into account.
    fadeGridThen(token, [weak, token] {
        if (auto self = weak.lock()) self->requestRecentPodcastsForStation(self->stationId_, token);
    });
    KRAnalytics::eventWithName("podcastSubSectionOpen", std::string(kRecentTitle));
}

void KRPodcastViewController::requestRecentPodcastsForStation(std::int64_t stationId, unsigned token) {
    if (emptyPodcastLabel_) emptyPodcastLabel_->setHidden(true);
    auto weak = weakSelf();
    podcastService_->requestRecentPodcastsForStation(
        stationId, [weak, token](const KRPodcastItemList& items) {
            auto self = weak.lock();
            if (!self || !self->isCurrent(token)) return;
            self->recentEpisodes_ = items;
            if (auto list = self->tableView_.lock()) list->reloadData();
            // Recent is a top page: the segments stay and there is no back button.
            self->showTableViewWithBackButton(false, kRecentTitle);
        });
}

void KRPodcastViewController::showDownloadedEpisodes() {
    // No fade and no request: the list shows at once from the service's download list, and the new
    // token drops any fade still pending.
    enterPage(Page::Downloads);
    if (emptyPodcastLabel_) emptyPodcastLabel_->setHidden(true);
    // The grid would show through an empty list; it comes back with the programmes.
    if (auto grid = collectionView_.lock()) {
        ui::cancelAnimations(grid.get());
        grid->setAlpha(0);
    }
    if (auto list = tableView_.lock()) list->reloadData();
    showTableViewWithBackButton(false, kDownloadsTitle);
}

// Shows the list for the current page. With showBackButton, the back button and title replace the
// segments, as for a programme's episodes; without it the segments stay. The list never scrolls
// itself: its height is the rows' height, at least MinimumListRows rows, and the host is asked for
// that plus ListChrome.
void KRPodcastViewController::showTableViewWithBackButton(bool showBackButton, const std::string& title) {
    auto list = tableView_.lock();
    if (emptyPodcastLabel_) emptyPodcastLabel_->setHidden(true);
    if (list) list->setHidden(false);
    if (auto spinner = activityIndicator_.lock()) spinner->stopAnimating();
    if (auto back = backButton_.lock()) back->setHidden(!showBackButton);
    if (auto control = segmentControl_.lock()) control->setHidden(showBackButton);
    if (auto label = titleLabel_.lock()) {
        label->setText(title);
        label->setHidden(!showBackButton);
    }
    if (!list) return;
    list->setScrollEnabled(false);
    const int rows = numberOfRows();
    double height = 0;
    if (rows > 0) {
        // Fewer rows than MinimumListRows still take that many rows' height, and floor rounds the
        // total down to whole points.
        height = std::floor(std::max(rows, MinimumListRows) * list->rowHeight());
    } else {
        // With no rows the list collapses to height 0 and hides, the empty text shows, and the
        // host gets ListChrome alone.
        list->setHidden(true);
        if (emptyPodcastLabel_) emptyPodcastLabel_->setHidden(false);
    }
    auto frame = list->frame();
    frame.size.height = height;
    list->setFrame(frame);
    list->reloadData();
    requestSize(static_cast<int>(height) + ListChrome);
}

const KRPodcastService::Downloads& KRPodcastViewController::downloads() const {
    // A static empty list stands in while there is no service or no download list, so counts and
    // indexing need no null checks.
    static const KRPodcastService::Downloads none;
    return podcastService_ && podcastService_->downloads() ? *podcastService_->downloads() : none;
}

int KRPodcastViewController::numberOfRows() const {
    switch (page_) {
    case Page::Episodes:
        return static_cast<int>(episodes_.size());
    case Page::Recent:
        return static_cast<int>(recentEpisodes_.size());
    case Page::Downloads:
        return static_cast<int>(downloads().size());
    // Programmes live in the grid, so that page has no rows.
    case Page::Programmes:
        return 0;
    }
    return 0;
}

std::string KRPodcastViewController::rowTitle(int row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    const auto at = static_cast<size_t>(row);
    if (page_ == Page::Downloads) return downloads()[at]->title;
    return (page_ == Page::Recent ? recentEpisodes_ : episodes_)[at]->title;
}

std::string KRPodcastViewController::rowDetail(int row) const {
    if (row < 0 || row >= numberOfRows()) return {};
    const auto at = static_cast<size_t>(row);
    if (page_ == Page::Downloads) {
        return downloadDetail(*downloads()[at]);
    }
    // Recent rows show their programme under the title; a programme's own episodes show their
    // description.
    if (page_ == Page::Recent) return recentEpisodes_[at]->channelName;
    return episodes_[at]->podcastDescription;
}

std::string KRPodcastViewController::downloadDetail(const KRPodcastDownload& download) {
    if (download.complete) return "Complete";
    char text[48];
    // progress is a fraction: 0.426 prints as "Downloading 43%".
    std::snprintf(text, sizeof text, "Downloading %.0f%%", static_cast<double>(download.progress) * 100);
    return text;
}

void KRPodcastViewController::rowSelected(int row) {
    if (row < 0 || row >= numberOfRows()) return;
    const auto at = static_cast<size_t>(row);
    // Downloads play at once; episodes first open the play-or-download alert.
    if (page_ == Page::Downloads) return playDownload(downloads()[at]);
    selectPodcast((page_ == Page::Recent ? recentEpisodes_ : episodes_)[at]);
}

void KRPodcastViewController::selectPodcast(const std::shared_ptr<KRPodcastItem>& episode) {
    if (!episode) return;
    // The buttons are cancel, "Spill av" to stream and "Last ned" to download; both action blocks
    // hold the screen weakly.
    auto alert = std::make_shared<ui::AlertView>(episode->title, "");
    auto weak = weakSelf();
    alert->setCancelButton("Avbryt");
    alert->addButton("Spill av", [weak, episode] {
        if (auto self = weak.lock()) self->streamPodcast(episode);
    });
    alert->addButton("Last ned", [weak, episode] {
        if (auto self = weak.lock()) self->downloadPodcast(episode);
    });
    alert->show();
}

void KRPodcastViewController::streamPodcast(const std::shared_ptr<KRPodcastItem>& episode) {
    if (!episode || !podcastService_) return;
    const bool recent = page_ == Page::Recent;
    const auto& source = recent ? recentEpisodes_ : episodes_;
    // The recent list goes by RecentListId and a programme's list by the episode's programme id,
    // matching the source chosen above.
    const std::int64_t listId = recent ? KRPodcastPlaybackContext::RecentListId : episode->podcastId;
    auto context = KRPodcastPlaybackContext::forEpisode(*episode, source, listId, *podcastService_);
    KROfflinePlayer::sharedPlayer().playContentAtUrl(episode->url, std::move(context));
    // The player has the context before the host is asked to close the panel.
    if (requestCloseBlock_) requestCloseBlock_();
    KRAnalytics::eventWithName("podcastStream", episode->title);
}

void KRPodcastViewController::playDownload(const std::shared_ptr<KRPodcastDownload>& download) {
    if (!download) return;
    const std::string address = KRPodcastPlaybackContext::addressOf(*download);
    platform::logf("Playing download at %s", platform::loggableAddress(address).c_str());
    // The timeline covers the whole download list, finished or not.
    auto context = KRPodcastPlaybackContext::forDownload(*download, downloads());
    KROfflinePlayer::sharedPlayer().playContentAtUrl(address, std::move(context));
    if (requestCloseBlock_) requestCloseBlock_();
    KRAnalytics::eventWithName("podcastListenOffline", download->title);
}

void KRPodcastViewController::downloadPodcast(const std::shared_ptr<KRPodcastItem>& episode) {
    if (!episode || !podcastService_) return;
    // Name and image are filled from the index into the shared episode object itself before it
    // goes to the service, so the download can carry them; the change also shows in the list that
    // holds this item.
    if (episode->channelName.empty())
        episode->channelName = podcastService_->channelNameForPodcastId(episode->podcastId);
    if (episode->imageUrl.empty())
        episode->imageUrl = podcastService_->imageUrlForPodcastId(episode->podcastId);
    auto weak = weakSelf();
    // The success block holds the service: a download whose screen has gone (the toolbar rebuilds
    // its panel on every tab change) still finishes and writes that service's list.
    podcastService_->downloadPodcast(
        *episode,
        [weak](float) {
            auto self = weak.lock();
            // Progress redraws only the downloads page, since no other page shows download rows.
            if (!self || self->page_ != Page::Downloads) return;
            if (auto list = self->tableView_.lock()) list->reloadData();
        },
        [weak, service = podcastService_](bool succeeded) {
            platform::logf("PodDownload success = %d", succeeded ? 1 : 0);
            if (auto self = weak.lock()) {
                if (auto list = self->tableView_.lock(); list && self->page_ == Page::Downloads)
                    list->reloadData();
            }
            // Nothing is stored after a failed download.
            if (succeeded) service->storeDownloadInfo();
        });
    // The control is moved to its downloads segment and the page is shown directly, without
    // relying on the control reporting the change.
    if (auto control = segmentControl_.lock()) control->setSelectedSegmentIndex(2);
    showDownloadedEpisodes();
    KRAnalytics::eventWithName("podcastDownload", episode->title);
}
