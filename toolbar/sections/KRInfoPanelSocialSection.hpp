#pragma once
// The artist's latest Facebook post or Instagram photo: its text, the photo, the likes and the
// comments. The photo loads off the main loop; room is kept for it until it arrives.

#include "radio/artist/KRArtistMetadataComment.hpp"
#include "toolbar/sections/KRMeasuredInfoSection.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KRInfoPanelSocialSection : public KRMeasuredInfoSection {
public:
    enum SocialType { Facebook = 0, Instagram = 1 };

    using KRMeasuredInfoSection::KRMeasuredInfoSection;
    std::string className() const override { return "KRInfoPanelSocialSection"; }

    int socialType = Facebook;
    std::string postText;
    std::optional<std::string> photoUrl;
    std::vector<KRArtistMetadataComment> comments;
    std::int32_t likes = 0;

    void createContent() override;
    // The photo's frame for a picture of that size at y: at most 260 points high and the content
    // width wide, centred.
    static ui::Rect photoFrame(ui::Size picture, double y);
    // "1 like", "5 likes".
    static std::string likesText(std::int32_t likes);
};
