#pragma once
// How the channel pickers, the ad scheduler and the on-demand player reach whichever main screen is
// running. Senders hold the screen weakly and send nothing when it is gone. Main thread only.

#include "ui/Geometry.hpp"
#include "ui/View.hpp"

#include <memory>
#include <optional>
#include <string>

class KRChannelInfo;

class KRMainControllerDelegate {
public:
    virtual ~KRMainControllerDelegate() = default;

    // A different channel was picked while another was selected (not the first selection).
    virtual void contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> channel) = 0;
    // The selected channel's on-air update has its artwork loaded.
    virtual void contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> channel) = 0;
    // On-demand content starts; sameChannel when the virtual podcast channel already existed.
    virtual void showPodcastPlayerWithSameChannel(bool sameChannel) = 0;
    virtual void closePodcastPlayer() = 0;
    // Only the classic screen wears the channel's skin.
    virtual void applyBackgroundSkin() {}
    virtual void showAdView(ui::ViewPtr adView, ui::Size withSize) = 0;
    virtual void hideAdView() = 0;
    // The name of the channel selected in the screen's picker, or nothing.
    virtual std::optional<std::string> currentStationName() = 0;
    // Only the drawer screen answers it.
    virtual void closeChannelPicker() {}
};
