#pragma once
// The application object: it hears remote play/pause events only to log them; the main screens
// handle them. Main thread only.

#include "platform/NotificationCenter.hpp"

class KRApplication {
public:
    KRApplication();
    ~KRApplication();
    KRApplication(const KRApplication&) = delete;
    KRApplication& operator=(const KRApplication&) = delete;

    bool canBecomeFirstResponder() const { return true; }
    void remoteControlReceivedWithEvent();
};
