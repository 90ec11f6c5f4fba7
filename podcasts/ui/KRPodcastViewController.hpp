#pragma once
// The podcast browser: for one live channel (the station) a grid of its podcast programmes, a
// programme's latest episodes, the station's recent episodes and this device's downloads, chosen by
// a three-part segment control. An episode is streamed or downloaded, a download played, through
// the on-demand player. The host (the toolbar's podcast panel) is told the height the screen wants
// and when playback has started.
//
// The screen shows one page at a time; an answer or an animation that ends after the listener has
// moved to another page is dropped, so nothing reshapes the page in view. Every row of a list can be
// seen: the list asks for as many rows as it has, and at least the twenty it always showed.
//
// Views come from the layout file "KRPodcastViewController" (resources/layouts). Main thread only.

#include "podcasts/KRPodcastService.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/Button.hpp"
#include "ui/CollectionView.hpp"
#include "ui/Label.hpp"
#include "ui/SegmentedControl.hpp"
#include "ui/TableView.hpp"
#include "ui/ViewController.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class KRPodcastViewController : public ui::ViewController {
public:
    using SizeRequestBlock = std::function<void(int height)>;
    using RequestCloseBlock = std::function<void()>;

    enum class Page { Programmes, Episodes, Recent, Downloads };

    static constexpr const char* EmptyText = "Ingen podcaster tilgjengelig";
    static constexpr const char* ListCellIdentifier = "settingsCell";
    // Heights the screen asks its host for.
    static constexpr int GridHeight = 520, TabletGridHeight = 960;
    // Room above and below a list (segment control or back button, margins).
    static constexpr int ListChrome = 80;
    // A list is never shorter than this many rows, so a short list keeps the panel steady.
    static constexpr int MinimumListRows = 20;
    // The grid's fade before a list is loaded.
    static constexpr double FadeDuration = 0.4;

    KRPodcastViewController();
    ~KRPodcastViewController() override;
    std::string className() const override { return "KRPodcastViewController"; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // Called by the host.
    void configureCollectionForStation(std::int64_t stationId);
    void updateCollectionForStation(std::int64_t stationId);
    void segmentSelected(ui::SegmentedControl& control);
    void setSizeRequestBlock(SizeRequestBlock block) { sizeRequestBlock_ = std::move(block); }
    void setRequestCloseBlock(RequestCloseBlock block) { requestCloseBlock_ = std::move(block); }
    std::shared_ptr<ui::SegmentedControl> segmentControl() const { return segmentControl_.lock(); }
    std::int64_t stationId() const { return stationId_; }

    // Own operations (public for the host's tests and the review screenshots).
    void backButtonPressed();
    void showPodcastIndex();
    void showEpisodesForPodcast(const std::shared_ptr<KRPodcastChannel>& podcast);
    void showRecentEpisodes();
    void showDownloadedEpisodes();
    void showTableViewWithBackButton(bool showBackButton, const std::string& title);
    void selectPodcast(const std::shared_ptr<KRPodcastItem>& episode);
    void streamPodcast(const std::shared_ptr<KRPodcastItem>& episode);
    void playDownload(const std::shared_ptr<KRPodcastDownload>& download);
    void downloadPodcast(const std::shared_ptr<KRPodcastItem>& episode);

    // What the screen shows.
    Page page() const { return page_; }
    const KRPodcastChannelList& podcasts() const { return podcasts_; }
    const KRPodcastItemList& episodes() const { return episodes_; }
    const KRPodcastItemList& recentEpisodes() const { return recentEpisodes_; }
    const std::string& podcastTitle() const { return podcastTitle_; }
    const std::shared_ptr<KRPodcastService>& podcastService() const { return podcastService_; }
    std::shared_ptr<ui::Label> emptyPodcastLabel() const { return emptyPodcastLabel_; }
    std::shared_ptr<ui::CollectionView> collectionView() const { return collectionView_.lock(); }
    std::shared_ptr<ui::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<ui::Button> backButton() const { return backButton_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::ActivityIndicator> activityIndicator() const { return activityIndicator_.lock(); }

    // The rows of the list in view, and what a row says.
    int numberOfRows() const;
    std::string rowTitle(int row) const;
    std::string rowDetail(int row) const;
    void rowSelected(int row);
    // A download row's detail: "Complete" or "Downloading 38%".
    static std::string downloadDetail(const KRPodcastDownload& download);
    // The grid's answers.
    int numberOfItems() const { return static_cast<int>(podcasts_.size()); }
    void itemSelected(int item);

private:
    struct GridSource;
    struct ListSource;
    void doubleTheHeader();

    void requestFeedForPodcast(const std::shared_ptr<KRPodcastChannel>& podcast, unsigned token);
    void requestRecentPodcastsForStation(std::int64_t stationId, unsigned token);
    void requestIndex(); // for stationId_
    void indexArrived(const KRPodcastChannelList& programmes);
    void requestSize(int height);
    // Moves to a page; answers and fades begun for an earlier page are dropped from here on.
    unsigned enterPage(Page page);
    bool isCurrent(unsigned token) const { return token == pageToken_; }
    // The grid fades out, then (still on that page) `then` runs.
    void fadeGridThen(unsigned token, std::function<void()> then);
    const KRPodcastService::Downloads& downloads() const;
    std::weak_ptr<KRPodcastViewController> weakSelf();

    std::weak_ptr<ui::SegmentedControl> segmentControl_;
    std::weak_ptr<ui::CollectionView> collectionView_;
    std::weak_ptr<ui::TableView> tableView_;
    std::weak_ptr<ui::Button> backButton_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::ActivityIndicator> activityIndicator_;
    std::shared_ptr<ui::Label> emptyPodcastLabel_;
    std::shared_ptr<GridSource> gridSource_;
    std::shared_ptr<ListSource> listSource_;

    std::shared_ptr<KRPodcastService> podcastService_;
    std::int64_t stationId_ = 0;
    KRPodcastChannelList podcasts_;
    KRPodcastItemList episodes_;
    KRPodcastItemList recentEpisodes_;
    std::string podcastTitle_;
    SizeRequestBlock sizeRequestBlock_;
    RequestCloseBlock requestCloseBlock_;
    Page page_ = Page::Programmes;
    unsigned pageToken_ = 0;
};
