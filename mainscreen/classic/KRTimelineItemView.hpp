#pragma once
// One tile of the classic screen's thumbnail strip: the entry's thumbnail under a time header whose
// colour tells whether the tile is playing (red), matches the band (orange) or neither (white).
// Made once per timeline entry and kept by it (KRTimelineItem::associatedView). Main thread only.

#include "mainscreen/timeline/KRHighlightableView.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <functional>
#include <memory>

class KRTimelineItemView : public ui::View, public KRHighlightableView, public KRTimelineItemTile {
public:
    static constexpr double ThumbnailAlpha = 0.65;
    static constexpr double CornerRadius = 3;

    explicit KRTimelineItemView(const ui::Rect& frame);
    std::string className() const override { return "KRTimelineItemView"; }

    void configureWithTimelineItem(const KRTimelineItem& item);
    void highlightHeader(bool highlight);
    // Only stores the flag: the colours follow at the next highlightHeader().
    void setIsPlaying(bool playing) override { isPlaying_ = playing; }
    bool isPlaying() const { return isPlaying_; }
    void setOnTap(std::function<void()> block) { onTap_ = std::move(block); }
    void KR_highlightView(double) override {}

    const std::shared_ptr<ui::Label>& headerLabel() const { return headerLabel_; }
    const std::shared_ptr<ui::ImageView>& thumbnailView() const { return thumbnailView_; }
    bool isHighlighted() const { return highlighted_; }

private:
    std::shared_ptr<ui::Label> headerLabel_;
    std::shared_ptr<ui::ImageView> thumbnailView_;
    bool isPlaying_ = false;
    bool highlighted_ = false;
    std::function<void()> onTap_;
};
