/*
 * Handles the drawer screen's lifecycle and the delegate calls for channel and track changes,
 * handing the work to the stage and play/pause collaborators. A channel change shows a progress
 * indicator, shows the channel, resets the update count, rebuilds the timeline and asks for its
 * history; a track change only asks for history.
 */
#include "mainscreen/drawer/KRUI3ViewController.hpp"

#include "platform/Log.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRChannelStyle.hpp"

std::shared_ptr<KRUI3ViewController> KRUI3ViewController::self() {
    return std::static_pointer_cast<KRUI3ViewController>(shared_from_this());
}

// shared_from_this needs the screen to be owned by a shared_ptr already, otherwise it throws.
std::weak_ptr<KRUI3ViewController> KRUI3ViewController::weakSelf() {
    return self();
}

void KRUI3ViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    stage_->start();
}

void KRUI3ViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    playPause_->enableRemoteControl();
}

ui::StatusBarStyle KRUI3ViewController::preferredStatusBarStyle() const {
    auto style = KRBackgroundSkinManager::sharedManager().currentStyle();
    // With no current skin style the default status bar is used.
    return style ? ui::StatusBarStyle(style->statusBarStyle) : ui::StatusBarStyle::Default;
}

void KRUI3ViewController::contentViewUpdateForChannelChange(std::shared_ptr<KRChannelInfo> channel) {
    if (!channel) return;
    platform::logf("Updating content view with %s",
                   channel->currentProgram ? channel->currentProgram->description().c_str() : "(null)");
    stage_->addProgressIndicator();
    performChangeOfChannel(channel);
}

void KRUI3ViewController::contentViewUpdateForTrackChange(std::shared_ptr<KRChannelInfo> channel) {
    if (channel) performTrackUpdateForChannel(channel);
}

std::optional<std::string> KRUI3ViewController::currentStationName() {
    if (auto channel = selectedChannel()) return channel->channelName;
    return std::nullopt;
}

std::shared_ptr<KRChannelInfo> KRUI3ViewController::selectedChannel() const {
    // Until the stage has a picker there is no selection, so the station name and history checks
    // see none.
    auto picker = stage_->channelPicker();
    return picker ? picker->selectedChannel() : nullptr;
}

void KRUI3ViewController::performChangeOfChannel(const std::shared_ptr<KRChannelInfo>& channel) {
    stage_->showChannel(channel);
    // Reset before the timeline is rebuilt, so the count starts afresh for the new channel.
    timelineUpdateCount_ = 0;
    stage_->createTimelineForChannel(channel);
    requestTimelineHistoryForChannel(channel);
}
