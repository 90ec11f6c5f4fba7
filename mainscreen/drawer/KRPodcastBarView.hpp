#pragma once
// The drawer screen's progress bar in podcast mode: elapsed time and length ("1:23" "/ 10:00"), a
// handle that can be dragged to seek, and the two texts passed on to the popup's bottom bar. It
// polls the on-demand player once a second while it is on screen. Main thread only.

#include "mainscreen/timeline/KRNowPlayingDelegate.hpp"
#include "mainscreen/timeline/KRPodcastSeek.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

class KRPodcastBarView : public ui::View {
public:
    explicit KRPodcastBarView(const ui::Rect& frame, KRPodcastClock clock = KRPodcastClock::offlinePlayer());
    std::string className() const override { return "KRPodcastBarView"; }
    // Starts polling when the bar joins a screen and stops when it leaves, so a bar that is gone
    // never polls or seeks.
    void didMoveToSuperview() override;

    void updatePodcastPosition();
    void setProgressBar(double fraction);
    void updateWithElapsedSecs(long seconds);
    void updateProgressTextWithPercentage(double fraction);
    // The pan's state and the finger's x in the bar.
    void dragHandleMoved(ui::GestureState state, double x);

    std::shared_ptr<KRNowPlayingDelegate> nowPlaying;
    const std::shared_ptr<ui::Label>& elapsedLabel() const { return elapsedLabel_; }
    const std::shared_ptr<ui::Label>& durationLabel() const { return durationLabel_; }
    const std::shared_ptr<ui::ImageView>& barDragView() const { return barDragView_; }
    const ui::ViewPtr& dragHandle() const { return dragHandle_; }
    const KRPodcastSeek& seek() const { return seek_; }

private:
    double textWidth(const std::string& text) const;
    void showTime(double seconds, double duration);

    std::shared_ptr<ui::ImageView> barView_;
    std::shared_ptr<ui::ImageView> barDragView_;
    std::shared_ptr<ui::Label> elapsedLabel_;
    std::shared_ptr<ui::Label> durationLabel_;
    ui::ViewPtr dragHandle_;
    KRPodcastSeek seek_;
};
