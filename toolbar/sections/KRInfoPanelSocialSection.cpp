/*
 * Builds the social post section top to bottom (title, post text, optional photo, likes line, then
 * each comment's author and text), carrying a running y that becomes the content height. The photo
 * goes through pictures(). While it loads, a light grey placeholder of PlaceholderAspect keeps its
 * room. A failed photo is left out with no gap. When the photo arrives or fails, the section is
 * rebuilt and photoFrame sizes the real picture.
 */
#include "toolbar/sections/KRInfoPanelSocialSection.hpp"

#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "toolbar/sections/SectionText.hpp"
#include "ui/ImageView.hpp"
#include "ui/Label.hpp"

#include <algorithm>
#include <cmath>

using sections::byDevice;

namespace {
constexpr int PostStyle = 32;
constexpr int LikesStyle = 33;
constexpr int AuthorStyle = 34;
constexpr int CommentStyle = 35;
constexpr double TextGap = 8;
constexpr double MaxPhotoHeight = 260; // also on tablets
} // namespace

ui::Rect KRInfoPanelSocialSection::photoFrame(ui::Size picture, double y) {
    const double m = sideMargin();
    // The width limit comes from the device width (320 or 768) less both margins, not from
    // contentSize().
    const double d = byDevice(320, 768) - 2 * m;
    // A zero or negative size gives an empty frame at the left margin instead of dividing by zero.
    if (picture.width <= 0 || picture.height <= 0) return {m, y, 0, 0};
    // The smaller scale wins, so both limits hold and small pictures are scaled up. With d = 300,
    // a 600x400 picture gets min(0.65, 0.5) = 0.5 and becomes 300x200. A 200x800 picture gets
    // 0.325 and becomes 65x260, placed at m + 117.5.
    const double s = std::min(MaxPhotoHeight / picture.height, d / picture.width);
    return {m + (d - picture.width * s) / 2, y, picture.width * s, picture.height * s};
}

std::string KRInfoPanelSocialSection::likesText(std::int32_t count) {
    // Only exactly 1 is singular; 0 and negative counts read "N likes".
    return count == 1 ? "1 like" : std::to_string(count) + " likes";
}

void KRInfoPanelSocialSection::createContent() {
    if (socialType == Facebook) addTitle("Facebook", "metaFacebook");
    if (socialType == Instagram) addTitle("Instagram", "metaInstagram");
    const double m = sideMargin();
    const double d = contentSize().width - 2 * m;
    double y = sections::addText(*this, postText, UIFontKovra::fontForElement(PostStyle), {m, topMagin()}, d,
                                 ui::TextAlignment::Left, TextGap);

    if (photoUrl && !photoUrl->empty()) {
        const auto state = pictures().state(*photoUrl);
        // The first state() call starts the load. Loading and Loaded both get a view; Failed gets
        // none.
        if (state != KRSectionPictures::State::Failed) {
            auto view = ui::make<ui::ImageView>();
            if (auto photo = pictures().image(*photoUrl)) {
                view->setFrame(photoFrame(photo->size(), y));
                view->setImage(photo);
            } else {
                // The placeholder is sized as if the picture were d by d*9/16. With d = 300 that
                // is 300x168.75, under the 260 limit, so it is kept as is.
                view->setFrame(photoFrame({d, d * KRSectionPictures::PlaceholderAspect}, y));
                view->setBackgroundColor(ui::Color::white(0.93, 1));
            }
            addSubview(view);
            y += view->frame().height() + byDevice(8, 16);
        }
    }

    // Zero or negative likes add no line and no height.
    if (likes >= 1) {
        const double h = byDevice(10, 20);
        auto label = ui::make<ui::Label>(ui::Rect(m, y, d, h));
        label->setTextAlignment(ui::TextAlignment::Right);
        label->setFont(UIFontKovra::fontForElement(LikesStyle));
        label->setText(likesText(likes));
        addSubview(label);
        y += h;
    }
    for (const auto& comment : comments) {
        const double y1 =
            sections::addText(*this, comment.commentAuthor, UIFontKovra::fontForElement(AuthorStyle), {m, y},
                              d, ui::TextAlignment::Left, TextGap);
        // Each comment's text starts byDevice(4, 8) above the y returned for its author, so the
        // two sit closer than separate texts.
        y = sections::addText(*this, comment.commentText, UIFontKovra::fontForElement(CommentStyle),
                              {m, y1 - byDevice(4, 8)}, d, ui::TextAlignment::Left, TextGap);
    }
    // The running y is rounded up, 10 points are taken back and the bottom margin is added. For
    // example, y = 412.3 gives 403 + bottomMargin().
    setContentHeight(std::ceil(y) - 10 + bottomMargin());
    addMoreIcon();
}
