/*
 * Subscribes once to the platform's remote-control notifications and turns play and pause into
 * calls on the playback manager's current stream. The observer token is the listening state: a
 * nonzero token blocks a second subscription, and the destructor removes it.
 */
#include "mainscreen/classic/KRClassicRemoteEvents.hpp"

#include "platform/Log.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "ui/AppEvents.hpp"

KRClassicRemoteEvents::~KRClassicRemoteEvents() {
    if (observer_) platform::NotificationCenter::defaultCenter().removeObserver(observer_);
}

void KRClassicRemoteEvents::listen() {
    if (observer_) return;
    observer_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(ui::kRemoteControlEvent), nullptr, [](const platform::Notification& note) {
            auto event = ui::remoteEventOf(note);
            if (!event) return;
            // Play maps to RemotePlay and Pause to RemotePause. Any other event becomes subtype 0,
            // which receive logs and then ignores.
            const int subtype = *event == ui::RemoteEvent::Play    ? RemotePlay
                                : *event == ui::RemoteEvent::Pause ? RemotePause
                                                                   : 0;
            receive(RemoteControlEventType, subtype);
        });
}

void KRClassicRemoteEvents::receive(int type, int subtype) {
    platform::log("---> VC Remote control event received");
    if (type != RemoteControlEventType) return;
    if (subtype == RemotePlay)
        KRPlaybackManager::sharedManager().playCurrentStream();
    else if (subtype == RemotePause)
        KRPlaybackManager::sharedManager().pauseCurrentStream();
}
