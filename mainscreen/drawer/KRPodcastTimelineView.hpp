#pragma once
// The strip over the timeline during podcast mode: "Lytt til direktesendingen"; a tap returns to
// the live radio through onPodcastFinished. Main thread only.

#include "ui/Label.hpp"
#include "ui/ScrollView.hpp"

#include <functional>

class KRPodcastTimelineView : public ui::View {
public:
    static constexpr const char* ReturnText = "Lytt til direktesendingen";

    explicit KRPodcastTimelineView(const ui::Rect& frame);
    std::string className() const override { return "KRPodcastTimelineView"; }
    void setOnPodcastFinished(std::function<void()> block) { onPodcastFinished_ = std::move(block); }
    const std::shared_ptr<ui::ScrollView>& scroller() const { return scroller_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    std::shared_ptr<ui::ScrollView> scroller_;
    std::shared_ptr<ui::Label> label_;
    std::function<void()> onPodcastFinished_;
};
