#pragma once
// A playable stream that the playback registry can make current and drive from remote play and
// pause events. Stream types: 0 live radio, 1 podcast bar, 2 other on-demand content.

class KRPlaybackControllerDelegate {
public:
    virtual ~KRPlaybackControllerDelegate() = default;
    virtual void requestPlay() = 0;
    virtual void requestPause() = 0;
    virtual int streamType() const = 0;
};
