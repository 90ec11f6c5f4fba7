#pragma once
// One programme of the podcast browser's grid: its thumbnail over its name.

#include "podcasts/KRPodcastChannel.hpp"
#include "ui/CollectionView.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

class KRPodcastViewCell : public ui::CollectionViewCell {
public:
    static constexpr const char* ReuseIdentifier = "podcastCell";

    explicit KRPodcastViewCell(const ui::Rect& frame = {});
    std::string className() const override { return "KRPodcastViewCell"; }

    void configureWithPodcast(const KRPodcastChannel& podcast);
    // The thumbnail's side on this screen, in points.
    static ui::Size thumbnailSize();
    void prepareForReuse() override;
    void layoutSubviews() override;

    ui::ImageView& channelImage() { return *channelImage_; }
    ui::Label& channelLabel() { return *channelLabel_; }

private:
    std::shared_ptr<ui::ImageView> channelImage_;
    std::shared_ptr<ui::Label> channelLabel_;
};
