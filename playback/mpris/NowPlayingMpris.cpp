#include "playback/mpris/NowPlayingMpris.hpp"

#include "platform/NotificationCenter.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/Vantor.hpp"

namespace {

host::MprisPlayer::Status statusFor(Vantor::State state) {
    switch (state) {
    case Vantor::Paused:
        return host::MprisPlayer::Status::Paused;
    case Vantor::Initialized:
    case Vantor::Stopping:
    case Vantor::Stopped:
        return host::MprisPlayer::Status::Stopped;
    default:
        return host::MprisPlayer::Status::Playing; // connecting and buffering count as playing
    }
}

} // namespace

NowPlayingMpris::NowPlayingMpris(host::MprisPlayer& player)
    : player_(player) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserverFor(this, media::nowplaying::DidChangeNotification, nullptr,
                          [this](const platform::Notification& note) {
                              player_.setMetadata(metadataFor(note.userInfo.dictionary()));
                          });
    center.addObserverFor(this, std::string(Vantor::StatusChangedNotification), nullptr,
                          [this](const platform::Notification& note) {
                              if (auto state = Vantor::stateFromNotification(note))
                                  player_.setPlaybackStatus(statusFor(*state));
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
