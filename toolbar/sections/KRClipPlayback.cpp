#include "toolbar/sections/KRClipPlayback.hpp"

#include "platform/Log.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "toolbar/sections/SectionHelpers.hpp"

KRClipPlayback::Outcome KRClipPlayback::tap(bool playingHere, const std::string& url,
                                            platform::Dictionary context, Follow follow, Log log) {
    if (log == Log::Always) platform::logf("Opening link: %s", url.c_str());
    auto& player = KROfflinePlayer::sharedPlayer();
    if (playingHere) {
        player.pause();
        return Outcome::Paused;
    }
    if (!url.empty() && player.currentStream() == url) {
        player.resume();
        return Outcome::Resumed;
    }
    if (log == Log::WhenStarting) platform::logf("Opening link: %s", url.c_str());
    // Playing stops what played before, which tells the earlier row's block: set ours afterwards.
    player.playContentAtUrl(url, std::move(context));
    if (url.empty() || player.currentStream() != url) return Outcome::Refused;
    player.setItemStoppedBlock(std::move(follow));
    return Outcome::Started;
}

std::optional<std::string> KRClipPlayback::durationText(const platform::Value& entry) {
    auto text = sections::textOf(entry, "Duration");
    if (!text) return std::nullopt;
    return text->substr(0, text->find('.'));
}
