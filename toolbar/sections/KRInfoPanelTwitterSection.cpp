/*
 * Lays out one block per tweet: a grey account-name label, a right-aligned age label in the rest
 * of that row, and the tweet's wrapped text. The three fonts and the name and artist heights are
 * measured once and reused for every tweet.
 */
#include "toolbar/sections/KRInfoPanelTwitterSection.hpp"

#include "platform/DateIntervals.hpp"
#include "platform/RunLoop.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "ui/Label.hpp"
#include "ui/TextLayout.hpp"

#include <algorithm>

namespace {
constexpr int ArtistStyle = 36;
constexpr int NameStyle = 37;
constexpr int TextStyle = 38;
constexpr double MaxTweetHeight = 640;
constexpr int MaxTweetLines = 10;
constexpr double NameGap = 4;
constexpr double TweetGap = 10;
} // namespace

std::string KRInfoPanelTwitterSection::ageText(const KRArtistMetadataTwitter& tweet) {
    // A tweet without a timestamp shows an empty age.
    if (!tweet.timestamp) return "";
    // The age is the main loop's current time less the tweet's seconds, formatted in its greatest
    // units.
    return platform::formatIntervalInGreatestUnits(platform::RunLoop::main().now() -
                                                   tweet.timestamp->seconds);
}

void KRInfoPanelTwitterSection::createContent() {
    const ui::Font artistFont = UIFontKovra::fontForElement(ArtistStyle);
    const ui::Font nameFont = UIFontKovra::fontForElement(NameStyle);
    const ui::Font textFont = UIFontKovra::fontForElement(TextStyle);
    addTitle("Twitter", "metaTwitter");
    const double m = sideMargin();
    const double d = contentSize().width - 2 * m;
    const ui::Color grey = ui::Color::white(0.4, 1);
    // The artist's name is not shown; its height keeps the tweet text clear of the name line.
    const std::string artist = context() ? context()->artistName : std::string();
    // a is 0 without a context or an artist name.
    const double a = artist.empty() ? 0 : ui::measureText(artist, artistFont).height;
    const ui::Size name = ui::measureText(twitterName, nameFont);
    double y = topMagin();
    for (const auto& tweet : tweets) {
        auto nameLabel = ui::make<ui::Label>(ui::Rect(m, y, name.width, name.height));
        nameLabel->setFont(nameFont);
        nameLabel->setTextColor(grey);
        nameLabel->setText(twitterName);
        addSubview(nameLabel);
        auto age = ui::make<ui::Label>(
            ui::Rect(m + name.width + NameGap, y, std::max(0.0, d - name.width - NameGap), name.height));
        age->setFont(nameFont);
        age->setTextColor(grey);
        age->setTextAlignment(ui::TextAlignment::Right);
        age->setText(ageText(tweet));
        addSubview(age);
        const double textHeight =
            std::min(ui::measureText(tweet.text, textFont, d, MaxTweetLines).height, MaxTweetHeight);
        auto text = ui::make<ui::Label>(ui::Rect(m, y + a, d, textHeight));
        text->setFont(textFont);
        text->setNumberOfLines(MaxTweetLines);
        text->setLineBreakMode(ui::LineBreakMode::WordWrap);
        text->setText(tweet.text);
        addSubview(text);
        // Each tweet advances y by a + textHeight + TweetGap. For example, a = 20 and textHeight =
        // 60 add 90.
        y += a + textHeight + TweetGap;
    }
    // The last tweet's gap is taken back. With no tweets the height is topMagin() - 10 +
    // bottomMargin().
    setContentHeight(y - TweetGap + bottomMargin());
    addMoreIcon();
}
