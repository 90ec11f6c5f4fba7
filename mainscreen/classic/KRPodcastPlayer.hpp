#pragma once
// The classic screen's podcast bar: elapsed and remaining time ("1:23" "-8:36") under a track
// along its top edge whose played part is shown, with a handle that can be dragged to seek. It is also the
// playback controller of on-demand content. It polls the on-demand player once a second from its making until
// it leaves the screen or is destroyed. Main thread only.

#include "mainscreen/timeline/KRPodcastSeek.hpp"
#include "playback/KRPlaybackControllerDelegate.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

class KRPodcastPlayer : public ui::View, public KRPlaybackControllerDelegate {
public:
    // Track start and width (phone; tablets 82 and 604).
    static constexpr double TrackX = 41, TrackWidth = 237;
    static constexpr double TabletTrackX = 82, TabletTrackWidth = 604;

    explicit KRPodcastPlayer(const ui::Rect& frame, KRPodcastClock clock = KRPodcastClock::offlinePlayer());
    std::string className() const override { return "KRPodcastPlayer"; }
    void didMoveToSuperview() override;

    void requestPlay() override;
    void requestPause() override;
    int streamType() const override { return 1; }

    void updatePlaybackUI();
    void setProgressBar(double fraction);
    void updateProgressTextWithPercentage(double fraction);
    void dragHandleMoved(ui::GestureState state, double x);
    static double progressX();
    static double progressWidth();

    const std::shared_ptr<ui::Label>& elapsedLabel() const { return elapsedLabel_; }
    const std::shared_ptr<ui::Label>& durationLabel() const { return durationLabel_; }
    const std::shared_ptr<ui::ImageView>& barView() const { return barView_; }
    const ui::ViewPtr& progressMask() const { return progressMask_; }
    const KRPodcastSeek& seek() const { return seek_; }

private:
    ui::ViewPtr trackView_;
    std::shared_ptr<ui::ImageView> progressView_;
    ui::ViewPtr progressMask_;
    std::shared_ptr<ui::ImageView> barView_;
    ui::ViewPtr dragHandle_;
    std::shared_ptr<ui::Label> elapsedLabel_;
    std::shared_ptr<ui::Label> durationLabel_;
    KRPodcastSeek seek_;
};
