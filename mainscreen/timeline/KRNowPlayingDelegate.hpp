#pragma once
// What pickers and podcast bars tell a view that shows what is playing.

#include <memory>
#include <string>

class KRProgramInfo;

class KRNowPlayingDelegate {
public:
    virtual ~KRNowPlayingDelegate() = default;
    // paused: whether the live player has no stream (the views shown here ignore it).
    virtual void updateWithProgramInfo(const KRProgramInfo& info, bool paused) = 0;
    // The elapsed time and the length as the podcast bar writes them.
    virtual void updatePodcastTime(const std::string& /*elapsed*/, const std::string& /*duration*/) {}
};
