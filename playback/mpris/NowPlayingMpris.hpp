#pragma once
// Keeps the desktop's view of the player in step with the app: every replacement of the now-playing
// information (title, artist, album, artwork address) and the state of what the listener hears reach
// the MPRIS player: the on-demand player's while it has an episode (playing or paused), else the
// stream player's. It only listens: the now-playing centre and the player know nothing of
// it. Main thread only.
//
//   host::MprisPlayer mpris;
//   mpris.start();
//   NowPlayingMpris bridge(mpris); // for as long as the desktop should follow

#include "host/MprisPlayer.hpp"
#include "platform/Value.hpp"
#include "playback/PlaybackStatus.hpp"

class NowPlayingMpris {
public:
    explicit NowPlayingMpris(host::MprisPlayer& player);
    ~NowPlayingMpris();
    NowPlayingMpris(const NowPlayingMpris&) = delete;
    NowPlayingMpris& operator=(const NowPlayingMpris&) = delete;

    // What the desktop is shown for a now-playing dictionary.
    static host::MprisPlayer::Metadata metadataFor(const platform::Dictionary& info);

private:
    host::MprisPlayer& player_;
    PlaybackStatus status_;
};
