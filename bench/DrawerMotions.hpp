#pragma once
// The drawer screen's content and motions as the frame benches drive them, in a window of their own
// or in the real GTK window: a timeline of thirty entries whose pictures ship with the app (no
// network in a frame), and each motion set going again once the last one has ended.

#include "mainscreen/drawer/KRUI3ViewController.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "speakup/ui/KRSpeakUpViewController.hpp"
#include "speakup/ui/KRToolbarSpeakUpPanel.hpp"
#include "ui/Animation.hpp"

#include <functional>
#include <memory>
#include <string>

namespace bench {

constexpr int TimelineEntries = 30;

struct StillProvider : KRSkoraChannelProvider {
    void provideChannelList(ChannelListBlock block) override { block(KRChannelList{channel}); }
    void subscribeToMetadataUpdates(UpdatedChannelsBlock block) override { updates = std::move(block); }
    void requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>&, TimelineBlock completion) override {
        auto timeline = std::make_shared<KRTimeline>();
        for (int i = 0; i < TimelineEntries; ++i) {
            auto item = std::make_shared<KRTimelineItem>();
            item->elementType = i % 3 ? "Music" : "Weather";
            item->title = "Element " + std::to_string(i);
            item->artist = "Velvet Harbour";
            item->time = "08:" + std::to_string(10 + i);
            item->startTime = platform::Moment{1797235200.0 + 60 * i};
            item->image = std::make_shared<KRElementImage>();
            item->image->fixedImage = i % 3 ? "placeholderCover" : "WeatherThumbnail.jpg";
            item->image->fullSizeSize = {640, 480};
            timeline->items.push_back(item);
        }
        completion(timeline);
    }
    std::shared_ptr<KRChannelInfo> channel = [] {
        auto info = std::make_shared<KRChannelInfo>();
        info->channelName = "Skora Radio";
        info->timeLine = std::make_shared<KRTimeline>();
        return info;
    }();
    UpdatedChannelsBlock updates;
};

template <class T> std::shared_ptr<T> findView(const ui::ViewPtr& view) {
    if (auto found = std::dynamic_pointer_cast<T>(view)) return found;
    for (const auto& sub : view->subviews())
        if (auto found = findView<T>(sub)) return found;
    return nullptr;
}

// The drawer slides open and shut again (0.4 s each way).
inline bool startDrawerSlide(KRUI3ViewController& screen) {
    if (screen.stage().isChannelPickerOpen())
        screen.closeChannelPicker();
    else
        screen.stage().openChannelPicker();
    return ui::isPresentingAnimations();
}

// The popup over the blur: its two 0.4 s steps in, then out. open() puts the content in as the
// screen's own callers do (a plain white view unless given).
inline bool startPopupFade(KRUI3ViewController& screen, const std::function<void()>& open = {}) {
    using State = KRDrawerPopupPresenter::State;
    // Between its two steps: the second starts from the first one's completion, a frame later.
    if (screen.popup().state() == State::Opening || screen.popup().state() == State::Closing) return true;
    if (screen.popup().state() == State::Hidden) {
        if (open) {
            open();
        } else {
            auto page = ui::make<ui::View>(ui::Rect(0, 0, 200, 200));
            page->setBackgroundColor(ui::Color(1, 1, 1, 0.9));
            screen.popup().open(page, std::nullopt);
        }
    } else if (screen.popup().state() == State::Shown) {
        screen.popup().close();
    }
    return ui::isPresentingAnimations();
}

// The Speak Up screen in the popup (opened first with openRezazPopup and let settle): its photo
// panel slides in and out again, two 0.5 s steps each way with buttons fading in the first.
class SpeakUpPanelMotion {
public:
    // False when the window shows no Speak Up screen.
    bool find(const ui::ViewPtr& window) {
        auto panel = findView<KRToolbarSpeakUpPanel>(window);
        screen_ = panel ? panel->speakUpViewController() : nullptr;
        return screen_ && screen_->fotoView();
    }
    bool start() {
        if (photo_)
            screen_->backButtonPressed();
        else
            screen_->fotoButtonPressed();
        photo_ = !photo_;
        return ui::isPresentingAnimations();
    }

private:
    std::shared_ptr<KRSpeakUpViewController> screen_;
    bool photo_ = false;
};

} // namespace bench
