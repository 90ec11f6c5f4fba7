#pragma once
// Play/pause on the drawer screen: the play button, the popup bar's button and the remote keys
// steer the live radio or, in podcast mode, the on-demand player, and every button, the popup
// page's episode buttons among them, shows what the player it steers does now. The popup page's
// own media is one of the players that sound alone: whatever starts the radio or an episode stops
// it. Main thread only.

#include "mainscreen/drawer/KRDrawerOutlets.hpp"
#include "playback/KRExclusivePlayer.hpp"
#include "ui/AppEvents.hpp"

#include <functional>
#include <memory>

class KRDrawerPlayPause : public KRExclusivePlayer {
public:
    // podcastMode: whether the on-demand player is the one steered.
    KRDrawerPlayPause(const KRDrawerOutlets& outlets, std::function<bool()> podcastMode);
    ~KRDrawerPlayPause() override;
    KRDrawerPlayPause(const KRDrawerPlayPause&) = delete;
    KRDrawerPlayPause& operator=(const KRDrawerPlayPause&) = delete;

    void updatePlayPauseButton();
    void pauseButtonPressed();
    // The popup page's own audio starts: the screen's player pauses.
    void pauseStream();
    void remoteControlReceivedWithEvent(ui::RemoteEvent event);
    // Listens for remote keys and both players' states from now on.
    void enableRemoteControl();
    // KRExclusivePlayer: the radio or an episode starts, the page shown in the popup stops its media.
    void giveWayToOtherPlayer() override;

private:
    const KRDrawerOutlets& outlets_;
    std::function<bool()> podcastMode_;
    // Ends with this object: refreshes posted to the loop find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
