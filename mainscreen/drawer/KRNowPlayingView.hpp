#pragma once
// Three centred lines of what is playing: title and artist (or hosts), or else the programme on
// the middle line. The accessory view of each drawer timeline entry. Main thread only.

#include "mainscreen/timeline/KRHighlightableView.hpp"
#include "mainscreen/timeline/KRNowPlayingDelegate.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

class KRTimelineItem;

class KRNowPlayingView : public ui::View, public KRNowPlayingDelegate, public KRHighlightableView {
public:
    explicit KRNowPlayingView(const ui::Rect& frame);
    std::string className() const override { return "KRNowPlayingView"; }
    void layoutSubviews() override { configure(); }

    // Keeps the title's case.
    void updateWithProgramInfo(const KRProgramInfo& info, bool paused) override;
    // Upper-cases the title.
    void updateWithTimelineItem(const KRTimelineItem& item);
    void KR_highlightView(double) override {}

    const std::shared_ptr<ui::Label>& trackTitle() const { return trackTitle_; }
    const std::shared_ptr<ui::Label>& trackArtist() const { return trackArtist_; }
    const std::shared_ptr<ui::Label>& programTitle() const { return programTitle_; }
    std::shared_ptr<ui::ImageView> channelIcon;

private:
    void configure();
    void colourLines(std::int32_t channelId);

    std::shared_ptr<ui::Label> trackTitle_;
    std::shared_ptr<ui::Label> trackArtist_;
    std::shared_ptr<ui::Label> programTitle_;
};
