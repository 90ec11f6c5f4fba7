#pragma once
// The sponsor badge of a drawer timeline page: a short text over the sponsor's logo. It reacts to
// taps only when the sponsor names a web address. Main thread only.

#include "platform/Value.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <functional>
#include <string>

class KRSponsorView : public ui::View {
public:
    static constexpr ui::Size BadgeSize{66, 47};
    static constexpr double LabelHeight = 20;

    KRSponsorView();
    std::string className() const override { return "KRSponsorView"; }

    // From the element's "sponsor" dictionary: "PreText", "Images", "SocialMediaList".
    void initFromDictionary(const platform::Value& sponsor);
    void tapped(ui::GestureRecognizer& recognizer);

    const std::shared_ptr<ui::Label>& sponsorLabel() const { return sponsorLabel_; }
    const std::shared_ptr<ui::ImageView>& sponsorImage() const { return sponsorImage_; }
    const std::string& sponsorUrl() const { return sponsorUrl_; }
    std::function<void()> sponsorTapped;

private:
    std::shared_ptr<ui::Label> sponsorLabel_;
    std::shared_ptr<ui::ImageView> sponsorImage_;
    std::string sponsorUrl_;
};
