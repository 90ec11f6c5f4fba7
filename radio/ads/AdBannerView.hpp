#pragma once
// A banner of our ad client: loads an ad for its unit, shows its image, records the impression the
// first time the ad is on screen, and opens the click address through the allow-listed opener when
// tapped. Main thread only.

#include "radio/ads/AdLoader.hpp"
#include "ui/ImageView.hpp"

#include <memory>

namespace ads {

class AdBannerView;

class AdBannerViewDelegate {
public:
    virtual ~AdBannerViewDelegate() = default;
    virtual void adViewDidReceiveAd(AdBannerView&) {}
    virtual void adViewDidFailToReceiveAd(AdBannerView&, const std::string& /*error*/) {}
};

class AdBannerView : public ui::View {
public:
    explicit AdBannerView(ui::Size adSize, std::shared_ptr<AdLoader> loader = {});
    std::string className() const override { return "AdBannerView"; }

    void setAdUnitID(std::string unit) { adUnit_ = std::move(unit); }
    const std::string& adUnitID() const { return adUnit_; }
    void setDelegate(std::weak_ptr<AdBannerViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // Loads a new ad (the shown one stays until the new one arrives).
    void loadRequest(AdRequest request);

    bool hasAd() const { return ad_.image != nullptr; }
    const Ad& ad() const { return ad_; }
    bool impressionRecorded() const { return impressionRecorded_; }
    // Records the impression of the current ad once, if the banner is in a window and visible.
    void recordImpressionIfShown();

    // Opens the ad's click address (what a tap does).
    void openClick();

    void didMoveToSuperview() override;
    void describe(std::string& out) const override;

private:
    std::shared_ptr<AdLoader> loader_;
    std::string adUnit_;
    std::weak_ptr<AdBannerViewDelegate> delegate_;
    std::shared_ptr<ui::ImageView> imageView_;
    Ad ad_;
    bool impressionRecorded_ = false;
};

} // namespace ads
