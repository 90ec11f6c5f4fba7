#pragma once
// The large picture of one timeline element: a song's or episode's cover, a news or editorial
// picture, the channel's commercial picture or the built-in weather or traffic picture. A view is
// configured once, right after it is made and sized; another picture takes a new view. Main
// thread only.

#include "mainscreen/timeline/KRHighlightableView.hpp"
#include "mainscreen/timeline/UIViewWithContext.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"

#include <functional>
#include <memory>
#include <string>

class KRTimelineItem;
class KRChannelInfo;

class KRContentImageView : public UIViewWithContext, public KRHighlightableView {
public:
    // Alpha of the play mark over an episode that is not playing.
    static constexpr double PlayOverlayAlpha = 0.75;

    using UIViewWithContext::UIViewWithContext;
    std::string className() const override { return "KRContentImageView"; }

    // The channel may be null; nothing here reads it.
    void configureWithTimelineItem(const KRTimelineItem& item, const KRChannelInfo* channel);
    // A tap recogniser's action: runs onTap when the tap has ended.
    void tapped(ui::GestureRecognizer& recognizer);
    void KR_highlightView(double) override {}

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::ImageView>& playOverlay() const { return playOverlay_; }
    const ui::ImagePtr& placeholder() const { return placeholder_; }
    const ui::ImagePtr& image() const { return image_; }
    ui::Rect cropRect() const { return cropRect_; }
    bool used = false;
    std::string key;
    std::function<void()> onTap;

private:
    void configureMusicItemTimelineItem(const KRTimelineItem& item);
    void configurePodcastItemTimelineItem(const KRTimelineItem& item);
    void configureEditorialImageItemTimelineItem(const KRTimelineItem& item);
    void configureCommercialImageItemTimelineItem(const KRTimelineItem& item);
    void configureWeatherTrafficImageItemTimelineItem(const KRTimelineItem& item);
    void makeImageView();
    void finishImageView();
    void loadFullSizeImage(const KRTimelineItem& item);

    ui::ImagePtr placeholder_;
    ui::ImagePtr image_; // nothing sets it; it only enters the crop
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::ImageView> playOverlay_;
    ui::Rect cropRect_;
};
