#pragma once
// The process's audio session: a category, an active flag and the interruption listener. Nothing on
// Linux interrupts a stream by itself; tests raise interruptions with raiseInterruption().

#include <functional>
#include <mutex>
#include <string>

namespace media {

class AudioSession {
public:
    enum Interruption : int { EndInterruption = 0, BeginInterruption = 1 };
    using InterruptionListener = std::function<void(int state)>;

    static AudioSession& shared();

    // The listener is kept for the life of the process (a later call replaces it).
    bool initialize(InterruptionListener listener);
    bool setCategory(std::string category);
    bool setActive(bool active);
    std::string category() const;
    bool active() const;

    // Calls the listener with the state on the caller's thread.
    void raiseInterruption(int state);

    // Linux asks no permission for the microphone: there is no record-permission request, and
    // requestRecordPermission runs the block at once, on the caller's thread, with granted true.
    static bool offersRecordPermissionRequest() { return false; }
    void requestRecordPermission(const std::function<void(bool granted)>& block);

private:
    mutable std::mutex mutex_;
    InterruptionListener listener_;
    std::string category_;
    bool active_ = false;
};

} // namespace media
