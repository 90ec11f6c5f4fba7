#include "playback/mpris/NowPlayingMpris.hpp"

#include "platform/NotificationCenter.hpp"
#include "playback/NowPlayingCenter.hpp"

namespace {

host::MprisPlayer::Status mprisStatus(PlaybackStatus::State state) {
    switch (state) {
    case PlaybackStatus::State::Playing:
        return host::MprisPlayer::Status::Playing;
    case PlaybackStatus::State::Paused:
        return host::MprisPlayer::Status::Paused;
    case PlaybackStatus::State::Stopped:
        break;
    }
    return host::MprisPlayer::Status::Stopped;
}

} // namespace

NowPlayingMpris::NowPlayingMpris(host::MprisPlayer& player)
    : player_(player)
    , status_([&player](PlaybackStatus::State state) { player.setPlaybackStatus(mprisStatus(state)); }) {
    platform::NotificationCenter::defaultCenter().addObserverFor(
        this, media::nowplaying::DidChangeNotification, nullptr, [this](const platform::Notification& note) {
            player_.setMetadata(metadataFor(note.userInfo.dictionary()));
        });
    player_.setMetadata(metadataFor(media::NowPlayingCenter::defaultCenter().nowPlayingInfo()));
}

NowPlayingMpris::~NowPlayingMpris() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

host::MprisPlayer::Metadata NowPlayingMpris::metadataFor(const platform::Dictionary& info) {
    auto text = [&](const char* key) {
        auto found = info.find(key);
        return found == info.end() || !found->second.isString() ? std::string() : found->second.stringOr();
    };
    return {.title = text(media::nowplaying::Title),
            .artist = text(media::nowplaying::Artist),
            .album = text(media::nowplaying::Album),
            .artUrl = text(media::nowplaying::ArtworkUrl)};
}
