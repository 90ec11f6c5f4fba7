#pragma once
// The drawer screen's start-up and channel changes: it wires the screen's views once they are
// loaded (the timeline model and its three scrollers, the logo's and handle's gestures, the popup's
// callbacks, the blur), asks for the channel list, makes the channel picker when the list arrives
// and starts its first channel, shows a channel's logo, wallpaper and top buttons, and keeps the
// loading indicator up until the first timeline is revealed, when the ad space is made. It owns
// the channel picker and the motion that slides it out. Made with
// std::make_shared (the views' blocks hold it weakly). Main thread only.

#include "mainscreen/drawer/KRChannelTimelineModel.hpp"
#include "mainscreen/drawer/KRDrawerLayout.hpp"
#include "mainscreen/drawer/KRDrawerMotion.hpp"
#include "mainscreen/drawer/KRDrawerOutlets.hpp"
#include "mainscreen/drawer/KRPopoutChannelPicker.hpp"
#include "mainscreen/timeline/KRCatalogueUnavailableNotice.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "platform/NotificationCenter.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"
#include "ui/ActivityIndicator.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/Label.hpp"
#include "ui/ViewController.hpp"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class KRDrawerChannelStage : public std::enable_shared_from_this<KRDrawerChannelStage> {
public:
    static constexpr double LoadingIndicatorSide = 80;

    // What the stage needs of its screen.
    struct Hooks {
        std::function<ui::ViewPtr()> rootView;
        // The screen as the controller that pages, ads and the popup present from.
        std::function<std::shared_ptr<ui::ViewController>()> owner;
        std::function<std::weak_ptr<KRMainControllerDelegate>()> delegate;
        std::function<void(const std::string& url)> openPopupViewWithUrl;
        std::function<void()> closePopupView;
        std::function<void(const KRBridgeParameters&)> playPodcastWithProperties;
        std::function<void(const std::optional<KRBridgeParameters>&)> pausePodcastWithProperties;
        std::function<void()> pauseStream;
        std::function<void(const KRTimelineItemList&)> updateTimelineModel;
        std::function<void()> requestMoreTimelineEntries;
        std::function<void(ui::GestureRecognizer&)> topButtonsTapped;
        std::function<void(const std::shared_ptr<KRChannelInfo>&)> createTopButtonsForChannel;
    };

    KRDrawerChannelStage(const KRDrawerOutlets& outlets, KRDrawerLayout& layout, Hooks hooks);
    ~KRDrawerChannelStage();
    KRDrawerChannelStage(const KRDrawerChannelStage&) = delete;
    KRDrawerChannelStage& operator=(const KRDrawerChannelStage&) = delete;

    // The default wallpaper and the spinner, the views' wiring, then the channel list is asked for.
    void start();
    void prepareUI();
    void createChannelPickerWithChannels(const KRChannelList& channels);
    void addProgressIndicator();
    // The first timeline is shown: the titles come in, the spinner goes, the ad space is made.
    void revealUI();
    void createAdSpace();
    bool defaultContentIsLight() const { return true; }
    bool currentContentIsLight() const { return defaultContentIsLight(); }
    // The channel's logo, wallpaper and top buttons.
    void showChannel(const std::shared_ptr<KRChannelInfo>& channel);
    void loadLogoForChannel(const KRChannelInfo& channel);
    // The channel's stored timeline, sorted and without past programme entries, into the model.
    void createTimelineForChannel(const std::shared_ptr<KRChannelInfo>& channel);

    // The picker slides out over the screen (made on first use, once the picker is).
    const std::shared_ptr<KRDrawerMotion>& drawerMotion();
    void openChannelPicker();
    bool isChannelPickerOpen() const;
    void closeChannelPicker();

    const std::shared_ptr<ui::ActivityIndicator>& loadingIndicator() const { return loadingIndicator_; }
    // The line that says the catalogue cannot be fetched, while it says so.
    std::shared_ptr<ui::Label> unavailableLabel() const {
        return unavailableNotice_ ? unavailableNotice_->label() : nullptr;
    }
    const std::shared_ptr<KRPopoutChannelPicker>& channelPicker() const { return channelPicker_; }
    const std::shared_ptr<KRChannelTimelineModel>& timelineModel() const { return timelineModel_; }
    const std::shared_ptr<KRSynchronizedScrollManager>& scrollManager() const { return scrollManager_; }
    bool ads() const { return ads_; }

private:
    // The logo and the handle open the drawer with a tap and pull it out with a drag.
    void addDrawerHandles();
    // One model for the three scrollers; its taps open pages or move the thumbnails.
    void makeTimelineModel();
    void wirePopup();
    // The scrollers move together.
    void linkScrollers();
    void veilBlur();
    // Pulling the pages or the thumbnails past their start asks for older entries.
    void wireHistoryRequests();
    void wireTopButtons();
    // The pages, the thumbnails and the titles.
    std::array<std::shared_ptr<KRTimelineScroller>, 3> scrollers() const;
    void channelListProvided(const std::optional<KRChannelList>& channels);
    void removeLoadingIndicator();
    // A view of the page itself, under the popup.
    void addUnderPopup(const ui::ViewPtr& view);

    const KRDrawerOutlets& outlets_;
    KRDrawerLayout& layout_;
    Hooks hooks_;
    std::shared_ptr<ui::ActivityIndicator> loadingIndicator_;
    std::unique_ptr<KRCatalogueUnavailableNotice> unavailableNotice_;
    std::shared_ptr<KRPopoutChannelPicker> channelPicker_;
    std::shared_ptr<KRDrawerMotion> drawerMotion_;
    std::shared_ptr<KRChannelTimelineModel> timelineModel_;
    std::shared_ptr<KRSynchronizedScrollManager> scrollManager_;
    bool ads_ = false;
};
