/*
 * Picks a channel for the main screen and reports track changes. pick skips null or same-named
 * channels, notifies the screen only after an earlier selection, then hands the stream to the
 * radio manager and selects the channel's skin.
 */
#include "mainscreen/timeline/KRChannelSelection.hpp"

#include "platform/ThreadCheck.hpp"
#include "playback/QDRadioManager.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"

bool KRChannelSelection::liveStreamPaused() {
    return !QDRadioManager::sharedManager().hasStream();
}

bool KRChannelSelection::pick(const std::shared_ptr<KRChannelInfo>& channel, bool hadSelection,
                              bool leftOnDemand) {
    platform::assertMainThread();
    if (!channel) return false;
    // An expired weak selection counts as none, so any channel is then taken.
    if (auto selected = selected_.lock(); selected && selected->channelName == channel->channelName)
        return false;
    selected_ = channel;
    auto screen = delegate();
    if (hadSelection) {
        if (programView_ && channel->currentProgram)
            programView_(*channel->currentProgram, liveStreamPaused() && !leftOnDemand);
        if (screen) screen->contentViewUpdateForChannelChange(channel);
    }
    auto& radio = QDRadioManager::sharedManager();
    radio.setStationUrl(channel->streamUrl, channel->channelName);
    // A paused radio stays paused unless leaving on-demand playback forces it to start.
    if (!radio.paused() || leftOnDemand) radio.playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    KRBackgroundSkinManager::sharedManager().selectBackgroundForChannel(channel->channelName,
                                                                        channel->channelId);
    if (screen) screen->applyBackgroundSkin();
    if (pickObserver_) pickObserver_(channel);
    return true;
}

void KRChannelSelection::reportTrackChange(const std::shared_ptr<KRChannelInfo>& channel) const {
    platform::assertMainThread();
    if (programView_ && channel->currentProgram) programView_(*channel->currentProgram, liveStreamPaused());
    if (auto screen = delegate()) screen->contentViewUpdateForTrackChange(channel);
}
