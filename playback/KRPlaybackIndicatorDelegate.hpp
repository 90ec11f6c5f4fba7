#pragma once
// A view that shows the play state of the streams of one type. The type is asked at each event, so
// an indicator may follow the live stream at one time and on-demand content at another.

#include <string>

class KRPlaybackIndicatorDelegate {
public:
    virtual ~KRPlaybackIndicatorDelegate() = default;
    virtual void indicateStreamIsPlaying() = 0;
    virtual void indicateStreamIsPaused() = 0;
    virtual int streamType() const = 0;
    // How the registry names the indicator in its log lines.
    virtual std::string description() const;
};
