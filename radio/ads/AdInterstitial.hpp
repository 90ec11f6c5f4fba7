#pragma once
// A full-screen ad of our ad client: loaded first, then presented over a view controller with a
// close control of its own. Its impression is recorded when it is presented; a tap on the picture
// opens the click address through the allow-listed opener. Main thread only.

#include "radio/ads/AdLoader.hpp"
#include "ui/ViewController.hpp"

#include <memory>

namespace ads {

class AdInterstitial;

class AdInterstitialDelegate {
public:
    virtual ~AdInterstitialDelegate() = default;
    virtual void interstitialDidReceiveAd(AdInterstitial&) {}
    virtual void interstitialDidFailToReceiveAd(AdInterstitial&, const std::string& /*error*/) {}
    virtual void interstitialDidDismissScreen(AdInterstitial&) {}
};

class AdInterstitial : public std::enable_shared_from_this<AdInterstitial> {
public:
    explicit AdInterstitial(std::string adUnit, std::shared_ptr<AdLoader> loader = {});

    void setDelegate(std::weak_ptr<AdInterstitialDelegate> delegate) { delegate_ = std::move(delegate); }
    void loadRequest(AdRequest request);
    bool isReady() const { return ad_.image != nullptr && !presented_; }
    // Presents the ad over presenter's view; false when not ready or the presenter is busy.
    bool presentFromRootViewController(ui::ViewController& presenter);
    // The close control's action.
    void close();
    const std::shared_ptr<ui::ViewController>& screen() const { return screen_; }

private:
    std::string adUnit_;
    std::shared_ptr<AdLoader> loader_;
    std::weak_ptr<AdInterstitialDelegate> delegate_;
    Ad ad_;
    bool presented_ = false;
    std::shared_ptr<ui::ViewController> screen_;
};

} // namespace ads
