#pragma once
// The classic screen's answer to remote-control events (media keys, the desktop's player
// controls): play plays and pause pauses the current stream; the rest is not answered. Main
// thread only.

#include "platform/NotificationCenter.hpp"

class KRClassicRemoteEvents {
public:
    // Remote-control events as the platform numbers them.
    static constexpr int RemoteControlEventType = 2;
    static constexpr int RemotePlay = 100;
    static constexpr int RemotePause = 101;

    KRClassicRemoteEvents() = default;
    ~KRClassicRemoteEvents();
    KRClassicRemoteEvents(const KRClassicRemoteEvents&) = delete;
    KRClassicRemoteEvents& operator=(const KRClassicRemoteEvents&) = delete;

    // Starts answering the events posted from now on. Once: later calls do nothing.
    void listen();
    static void receive(int type, int subtype);

private:
    platform::NotificationCenter::Token observer_ = 0;
};
