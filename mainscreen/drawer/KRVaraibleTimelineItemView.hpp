#pragma once
// One thumbnail of the drawer screen's strip: the element's picture with rounded corners and a
// soft shadow, its start time above, title and artist below. A tap runs onTap. Main thread only.

#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <functional>

class KRTimelineItem;

class KRVaraibleTimelineItemView : public ui::View {
public:
    static constexpr double CornerRadius = 6;
    static constexpr double ShadowOpacity = 0.28, ShadowRadius = 2.5;

    explicit KRVaraibleTimelineItemView(const ui::Rect& frame = {});
    std::string className() const override { return "KRVaraibleTimelineItemView"; }

    void configureWithTimelineItem(const KRTimelineItem& item, ui::Size thumbSize);
    void tapped(ui::GestureRecognizer& recognizer);

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& artistLabel() const { return artistLabel_; }
    std::function<void()> onTap;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> artistLabel_;
};
