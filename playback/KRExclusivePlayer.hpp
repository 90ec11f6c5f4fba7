#pragma once
// A player that sounds alone: when another player starts, this one gives way (the live radio pauses,
// on-demand content stops). Players meet only through KRPlaybackManager::soundAlone(), so that none
// of them needs to know the others. Main thread only.

class KRExclusivePlayer {
public:
    virtual ~KRExclusivePlayer() = default;
    virtual void giveWayToOtherPlayer() = 0;
};
