/*
 * Applies the pause, resume or fresh-play choice to the shared KROfflinePlayer and reports which
 * one it took. It also formats a row's duration and places the duration label under the row's
 * button.
 */
#include "toolbar/sections/KRClipPlayback.hpp"

#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "radio/ui/UIFontKovra.hpp"
#include "toolbar/sections/SectionDocument.hpp"
#include "ui/Label.hpp"
#include "ui/TextLayout.hpp"

#include <algorithm>

namespace {
constexpr int DurationStyle = 43;
}

KRClipPlayback::Outcome KRClipPlayback::tap(bool playingHere, const std::string& url,
                                            platform::Dictionary context, Follow follow, Log log) {
    if (log == Log::Always) platform::logf("Opening link: %s", platform::loggableAddress(url).c_str());
    auto& player = KROfflinePlayer::sharedPlayer();
    if (playingHere) {
        player.pause();
        return Outcome::Paused;
    }
    // An empty address never counts as already held, so it always goes on to a fresh play.
    if (!url.empty() && player.currentStream() == url) {
        player.resume();
        return Outcome::Resumed;
    }
    if (log == Log::WhenStarting) platform::logf("Opening link: %s", platform::loggableAddress(url).c_str());
    // Playing stops what played before, which tells the earlier row's block: set ours afterwards.
    player.playContentAtUrl(url, std::move(context));
    // The player's current stream shows whether it took the address; on refusal no follow block is
    // set.
    if (url.empty() || player.currentStream() != url) return Outcome::Refused;
    player.setItemStoppedBlock(std::move(follow));
    return Outcome::Started;
}

std::optional<std::string> KRClipPlayback::durationText(const platform::Value& entry) {
    auto text = sections::textOf(entry, "Duration");
    if (!text) return std::nullopt;
    // Without a "." find gives npos and the whole text is kept; ".5" gives an empty text.
    return text->substr(0, text->find('.'));
}

void KRClipPlayback::addDurationLabel(ui::View& section, const platform::Value& entry, const ui::Rect& button,
                                      double sectionWidth) {
    const ui::Font font = UIFontKovra::fontForElement(DurationStyle);
    const std::string text = durationText(entry).value_or("");
    const double width = std::max(button.width(), ui::measureText(text, font).width);
    // The label is centred on the button but pulled left to end at the section's edge: midX 300,
    // width 60 and section 320 give x = min(270, 260) = 260.
    const double x = std::min(button.midX() - width / 2, sectionWidth - width);
    auto label = ui::make<ui::Label>(ui::Rect(x, button.maxY(), width, DurationHeight));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(font);
    label->setText(text);
    section.addSubview(label);
}
