#include "mainscreen/timeline/KRContentImageView.hpp"

#include "platform/Log.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/images/UIImageViewCached.hpp"
#include "radio/onair/KRTimelineItem.hpp"
#include "ui/Image.hpp"

void KRContentImageView::configureWithTimelineItem(const KRTimelineItem& item, const KRChannelInfo*) {
    const std::string& type = item.elementType;
    if (type == "Music")
        configureMusicItemTimelineItem(item);
    else if (type == "Podcast")
        configurePodcastItemTimelineItem(item);
    else if (type == "Commercial")
        configureCommercialImageItemTimelineItem(item);
    else if (type == "Weather" || type == "Traffic")
        configureWeatherTrafficImageItemTimelineItem(item);
    else // "News", "Editorial" and any other type, such as "Program"
        configureEditorialImageItemTimelineItem(item);
}

void KRContentImageView::makeImageView() {
    if (imageView_) imageView_->removeFromSuperview();
    imageView_ = ui::make<ui::ImageView>(ui::Rect({0, 0}, bounds().size));
    imageView_->setContentMode(ui::ContentMode::AspectFit);
}

void KRContentImageView::finishImageView() {
    imageView_->setClipsToBounds(true);
    addSubview(imageView_);
    // The band that the image, scaled to the view's width and centred, would cover; empty without
    // an image, so the lock-screen artwork taken from the view is then the whole view.
    const double W = bounds().width(), H = bounds().height();
    if (!image_ || image_->size().isEmpty()) {
        cropRect_ = {};
        return;
    }
    const ui::Size s = image_->size();
    cropRect_ = {0, (H - s.height * W / s.width) / 2, s.width * W / s.width, s.height * W / s.width};
}

void KRContentImageView::loadFullSizeImage(const KRTimelineItem& item) {
    if (item.image && !item.image->fullSizeUrl.empty())
        UIImageViewCached::setImageWithUrl(imageView_, item.image->fullSizeUrl);
}

void KRContentImageView::configureMusicItemTimelineItem(const KRTimelineItem& item) {
    makeImageView();
    loadFullSizeImage(item);
    finishImageView();
}

void KRContentImageView::configureEditorialImageItemTimelineItem(const KRTimelineItem& item) {
    configureMusicItemTimelineItem(item);
}

void KRContentImageView::configurePodcastItemTimelineItem(const KRTimelineItem& item) {
    configureMusicItemTimelineItem(item);
    if (playOverlay_) playOverlay_->removeFromSuperview();
    playOverlay_.reset();
    if (item.playing) return;
    playOverlay_ = ui::make<ui::ImageView>(ui::Image::named("bigPlay"));
    playOverlay_->setCenter(imageView_->center());
    playOverlay_->setAlpha(PlayOverlayAlpha);
    addSubview(playOverlay_);
}

void KRContentImageView::configureCommercialImageItemTimelineItem(const KRTimelineItem& item) {
    makeImageView();
    if (auto properties = KRBackgroundSkinManager::sharedManager().propertiesForChannelId(item.channelId)) {
        auto it = properties->find("commercialImageUrl");
        if (it != properties->end())
            if (auto url = it->second.asString()) UIImageViewCached::setImageWithUrl(imageView_, *url);
    }
    finishImageView();
}

void KRContentImageView::configureWeatherTrafficImageItemTimelineItem(const KRTimelineItem& item) {
    makeImageView();
    // Only an element without pictures of its own names a cover; one that carries pictures still
    // gets the built-in picture of its kind ("Weather.jpg", "Traffic.jpg"), not a black page.
    const bool named = item.image && !item.image->coverImageName.empty();
    placeholder_ = ui::Image::named(named ? item.image->coverImageName : item.elementType + ".jpg");
    imageView_->setImage(placeholder_);
    finishImageView();
}

void KRContentImageView::tapped(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() != ui::GestureState::Ended) return;
    platform::log("Metadata tapped");
    if (onTap) onTap();
}
