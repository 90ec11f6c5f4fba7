#pragma once
// The launch sequence (log line, crash reports, analytics, the attribution ping) and the lifecycle
// handlers (analytics spans, ads suspended in the background), driven by the host's lifecycle
// notifications. Nothing here touches playback. Main thread only.

#include "platform/NotificationCenter.hpp"

#include <memory>

class KRAppDelegate {
public:
    // The orientation masks the window may take.
    static constexpr unsigned PortraitOnly = 2;
    static constexpr unsigned AllButUpsideDown = 26;

    KRAppDelegate();
    ~KRAppDelegate();
    KRAppDelegate(const KRAppDelegate&) = delete;
    KRAppDelegate& operator=(const KRAppDelegate&) = delete;

    // The delegate of the running app, if one was made (for the popup's video rotation).
    static KRAppDelegate* current();

    bool didFinishLaunchingWithOptions();
    void applicationDidBecomeActive();
    void applicationWillResignActive() {}
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate() {}
    unsigned supportedInterfaceOrientationsForWindow() const;

    bool isVideoInFullScreenMode() const { return isVideoInFullScreenMode_; }
    void setIsVideoInFullScreenMode(bool fullScreen) { isVideoInFullScreenMode_ = fullScreen; }

private:
    bool isVideoInFullScreenMode_ = false;
};
