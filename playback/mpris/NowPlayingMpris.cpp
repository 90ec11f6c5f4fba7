/*
 * Mirrors the app's playback onto an MPRIS player. The constructor subscribes to now-playing
 * changes and to both players' status notifications. It keeps the latest stream status in live_
 * and the latest episode status in episode_, and showStatus() chooses which one the desktop sees.
 * Metadata is pushed on every now-playing change and once at construction.
 */
#include "playback/mpris/NowPlayingMpris.hpp"

#include "platform/NotificationCenter.hpp"
#include "platform/ThreadCheck.hpp"
#include "playback/KROfflinePlayer.hpp"
#include "playback/NowPlayingCenter.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/Vantor.hpp"

namespace {

// Paused passes straight through, the three idle states depend on the radio manager, and every
// other state falls to the default.
host::MprisPlayer::Status statusFor(Vantor::State state) {
    switch (state) {
    case Vantor::State::Paused:
        return host::MprisPlayer::Status::Paused;
    case Vantor::State::Initialized:
    case Vantor::State::Stopping:
    case Vantor::State::Stopped:
        // A pause lets the stream's connection go, so that playing again starts at the live
        // position; the listener still paused it.
        return QDRadioManager::sharedManager().paused() ? host::MprisPlayer::Status::Paused
                                                        : host::MprisPlayer::Status::Stopped;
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
                              // The metadata is rebuilt whole from the dictionary, so a key
                              // missing from it clears that field on the desktop.
                              player_.setMetadata(metadataFor(note.userInfo.dictionary()));
                          });
    center.addObserverFor(this, std::string(Vantor::StatusChangedNotification), nullptr,
                          [this](const platform::Notification& note) {
                              // A notification without a readable state changes nothing, and the
                              // previous live status stays.
                              if (auto state = Vantor::stateFromNotification(note)) {
                                  live_ = statusFor(*state);
                                  showStatus();
                              }
                          });
    center.addObserverFor(this, std::string(KROfflinePlayer::StatusChangedNotification), nullptr,
                          [this](const platform::Notification& note) {
                              // Any text other than the two named states maps to Stopped, which
                              // hands the desktop back to the live status.
                              const std::string state = note.userInfo["state"].stringOr();
                              episode_ = state == KROfflinePlayer::StatePlaying
                                             ? host::MprisPlayer::Status::Playing
                                         : state == KROfflinePlayer::StatePaused
                                             ? host::MprisPlayer::Status::Paused
                                             : host::MprisPlayer::Status::Stopped;
                              showStatus();
                          });
    // Seeds the desktop's metadata, because only later changes arrive as notifications; the status
    // is shown only after the first status notification.
    player_.setMetadata(metadataFor(media::NowPlayingCenter::defaultCenter().nowPlayingInfo()));
}

void NowPlayingMpris::showStatus() {
    // Both status observers call this, and live_ and episode_ may be touched only from the main
    // thread.
    platform::assertMainThread();
    // The radio waits paused under an episode: the desktop's controls are the episode's.
    player_.setPlaybackStatus(episode_ != host::MprisPlayer::Status::Stopped ? episode_ : live_);
}

NowPlayingMpris::~NowPlayingMpris() {
    // Each observer lambda captures this, so all three are removed together before the object goes
    // away.
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
}

host::MprisPlayer::Metadata NowPlayingMpris::metadataFor(const platform::Dictionary& info) {
    auto text = [&](const char* key) {
        auto found = info.find(key);
        // A missing key and a non-string value both give an empty field; a numeric artist, for
        // example, shows as empty rather than converted.
        return found == info.end() || !found->second.isString() ? std::string() : found->second.stringOr();
    };
    return {.title = text(media::nowplaying::Title),
            .artist = text(media::nowplaying::Artist),
            .album = text(media::nowplaying::Album),
            .artUrl = text(media::nowplaying::ArtworkUrl)};
}
