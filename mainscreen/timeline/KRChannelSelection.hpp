#pragma once
// Which channel a main screen shows, and the pick that both channel lists run: a pick of another
// channel selects it, tells the screen (not on the very first pick, at start-up), hands its stream
// to the live player, starts it unless the listener paused it, and selects the channel's skin.
// Channels are told apart by name here: a pick of a channel that shares the selected one's name
// changes nothing. Timeline requests ask for the very object (isSelected). The selected channel and
// the screen are held weakly. Main thread only.

#include "radio/catalogue/KRChannelInfo.hpp"
#include "radio/catalogue/KRMainControllerDelegate.hpp"

#include <functional>
#include <memory>

class KRProgramInfo;

class KRChannelSelection {
public:
    // The view beside the list that shows the selected channel's programme; paused: the live player
    // has no stream.
    using ProgramView = std::function<void(const KRProgramInfo& program, bool paused)>;

    void setDelegate(std::weak_ptr<KRMainControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<KRMainControllerDelegate> delegate() const { return delegate_.lock(); }
    void setProgramView(ProgramView view) { programView_ = std::move(view); }
    // Told of each pick that selected another channel, after the pick's own steps.
    using PickObserver = std::function<void(const std::shared_ptr<KRChannelInfo>& channel)>;
    void setPickObserver(PickObserver observer) { pickObserver_ = std::move(observer); }

    std::shared_ptr<KRChannelInfo> selectedChannel() const { return selected_.lock(); }
    bool isSelected(const std::shared_ptr<KRChannelInfo>& channel) const {
        return channel && channel == selected_.lock();
    }
    void clear() { selected_.reset(); }

    // The pick once the list's own first steps are done. hadSelection: a channel was selected when
    // the pick began (an on-demand exit may have cleared it since); leftOnDemand: the pick ended
    // on-demand playback, so the radio starts even when it was paused, and the programme shows as
    // playing. False when the pick changed nothing.
    bool pick(const std::shared_ptr<KRChannelInfo>& channel, bool hadSelection, bool leftOnDemand = false);
    // The channel's programme to the view beside the list, then the track change to the screen.
    void reportTrackChange(const std::shared_ptr<KRChannelInfo>& channel) const;
    static bool liveStreamPaused();

private:
    std::weak_ptr<KRChannelInfo> selected_;
    std::weak_ptr<KRMainControllerDelegate> delegate_;
    ProgramView programView_;
    PickObserver pickObserver_;
};
