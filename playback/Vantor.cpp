// The stream player's owner operations, its state and the announcements of it, failures and
// interruptions. The stream thread lives in VantorThread.cpp, the request and reading in
// VantorRequest.cpp, parsing in VantorPackets.cpp and the audio queue in VantorQueue.cpp.
#include "playback/Vantor.hpp"

#include "media/AudioQueue.hpp"
#include "media/AudioSession.hpp"
#include "media/AudioStreamParser.hpp"
#include "net/ReadStream.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "playback/VantorLock.hpp"
#include "playback/VantorStreamLoop.hpp"

#include <array>
#include <charconv>

namespace {

using State = vantor::State;
using StopReason = vantor::StopReason;
using ErrorCode = vantor::ErrorCode;

// printf's %f follows the process locale; the log lines keep a decimal point.
std::string formatFloat(double value) {
    // Fixed notation with six decimals into a 64-character buffer; 0.25 becomes "0.250000". The
    // string ends where to_chars stopped writing, so no terminator is needed.
    std::array<char, 64> text{};
    auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 6);
    return std::string(text.data(), result.ptr);
}

// Bytes 0x20 to 0x7e print as themselves and any other byte as '.', so a status of 1 shows as
// "...." before its decimal value.
char printable(std::uint8_t c) {
    return (c >= 0x20 && c < 0x7f) ? char(c) : '.';
}

} // namespace

std::shared_ptr<Vantor> Vantor::initWithURL(std::string_view address) {
    auto url = platform::Url::parse(address);
    if (!url || (url->scheme != "http" && url->scheme != "https") || url->host.empty()) return nullptr;
    return std::make_shared<Vantor>(std::move(*url), std::string(address));
}

Vantor::Vantor(platform::Url url, std::string address)
    : url_(std::move(url))
    , address_(std::move(address))
    , loop_(std::make_unique<VantorStreamLoop>()) {
    // Interruption notes whose state is missing or not an integer are ignored.
    platform::NotificationCenter::defaultCenter().addObserverFor(
        this, std::string(InterruptionNotification), nullptr, [this](const platform::Notification& note) {
            auto value = note.userInfo[StateKey].asInteger();
            if (value) handleInterruptionChangeToState(std::int32_t(*value));
        });
}

// Observers go first so no interruption reaches an object being torn down; stop then waits for
// Initialized, the thread is joined, and resetting alive_ makes status posts still queued drop
// themselves.
Vantor::~Vantor() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    stop();
    if (internalThread_.joinable()) internalThread_.join();
    alive_.reset();
}

// ---- owner's operations -------------------------------------------------------------------------

void Vantor::start() {
    Lock lock(*this);
    // Only an idle player starts a thread; a paused one resumes through pauseLocked, and any other
    // state is left alone, so a second start while playing does nothing.
    if (state_ == State::Initialized) {
        // A thread that ended (state 0 is the last thing it sets) is joined before a new one starts.
        if (internalThread_.joinable()) internalThread_.join();
        // The state and threadRunning_ are set before the thread exists, so the thread never sees
        // Initialized and a failure during start-up still moves to Stopping.
        setStateLocked(State::StartingFileThread);
        threadRunning_ = true;
        internalThread_ = std::thread([this] { startInternal(); });
    } else if (state_ == State::Paused) {
        pauseLocked();
    }
}

void Vantor::stop() {
    {
        Lock lock(*this);
        // States that have a running queue stop it; other non-idle states go straight to Stopped,
        // and an idle player changes nothing, so the wait below returns at once.
        if (audioQueue_ && (state_ == State::WaitingForQueueToStart || state_ == State::Playing ||
                            state_ == State::Buffering || state_ == State::Paused)) {
            stopReason_ = StopReason::StoppingUserAction;
            setStateLocked(State::Stopping);
            err_ = audioQueue_->stop(true);
            // A queue that fails to stop turns into a failure, and stop returns without waiting
            // for Initialized.
            if (err_) {
                failWithErrorCodeLocked(ErrorCode::AudioQueueStopFailed);
                return;
            }
        } else if (state_ != State::Initialized) {
            stopReason_ = StopReason::StoppingUserAction;
            setStateLocked(State::Stopped);
        }
    }
    // The state change woke the stream thread; its cleanup ends in Initialized.
    Lock lock(*this);
    // Waits with the lock released; setStateLocked notifies when the thread's cleanup reaches
    // Initialized, and the predicate covers a player that is already idle or a spurious wakeup.
    threadEnded_.wait(lock.guard(), [this] { return state_ == State::Initialized; });
}

void Vantor::pause() {
    Lock lock(*this);
    pauseLocked();
}

// Works as a toggle: Playing pauses the queue, Paused starts it again, and every other state or a
// missing queue is left as it is. A queue error fails the player instead of changing to Paused or
// Playing.
void Vantor::pauseLocked() {
    if (state_ == State::Playing && audioQueue_) {
        err_ = audioQueue_->pause();
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::AudioQueuePauseFailed);
            return;
        }
        setStateLocked(State::Paused);
    } else if (state_ == State::Paused && audioQueue_) {
        err_ = audioQueue_->start();
        if (err_) {
            failWithErrorCodeLocked(ErrorCode::AudioQueueStartFailed);
            return;
        }
        setStateLocked(State::Playing);
    }
}

void Vantor::setCurrentVolume(float volume) {
    Lock lock(*this);
    // The volume is kept in volume_ even when no queue exists yet; Muting is logged only for
    // exactly 0.
    volume_ = volume;
    platform::log("AudioStream: setCurentVolume: " + formatFloat(volume));
    if (volume == 0) platform::log("Muting");
    if (audioQueue_) applyVolumeToQueueLocked();
}

float Vantor::volume() const {
    Guard guard(lock_);
    return volume_;
}

// Caller holds the lock and has checked that audioQueue_ exists.
void Vantor::applyVolumeToQueueLocked() {
    platform::log("AudioStream: Setting volume property to " + formatFloat(volume_));
    audioQueue_->setVolume(volume_);
}

// ---- state ----------------------------------------------------------------------------------------

Vantor::State Vantor::state() const {
    Guard guard(lock_);
    return state_;
}
Vantor::StopReason Vantor::stopReason() const {
    Guard guard(lock_);
    return stopReason_;
}
Vantor::ErrorCode Vantor::errorCode() const {
    Guard guard(lock_);
    return errorCode_;
}
bool Vantor::isPlaying() const {
    return state() == State::Playing;
}
bool Vantor::isPaused() const {
    return state() == State::Paused;
}
bool Vantor::isIdle() const {
    return state() == State::Initialized;
}

bool Vantor::isWaiting() const {
    Guard guard(lock_);
    // A stop or failure in progress counts as waiting too, so a failed player reads as waiting
    // until its thread returns to Initialized.
    if (isFinishingLocked()) return true;
    return state_ == State::StartingFileThread || state_ == State::WaitingForData ||
           state_ == State::WaitingForQueueToStart || state_ == State::Buffering;
}

bool Vantor::isFinishing() const {
    Guard guard(lock_);
    return isFinishingLocked();
}

bool Vantor::isFinishingLocked() const {
    // After a failure the player is finishing until it is idle again; without one, Stopping or
    // Stopped count unless the stop is temporary.
    if (errorCode_ != ErrorCode::NoError) return state_ != State::Initialized;
    return (state_ == State::Stopping || state_ == State::Stopped) &&
           stopReason_ != StopReason::StoppingTemporarily;
}

bool Vantor::runLoopShouldExit() const {
    Guard guard(lock_);
    return runLoopShouldExitLocked();
}

bool Vantor::runLoopShouldExitLocked() const {
    // Any error, or Stopped for a reason other than a temporary stop, ends the loop; Stopping
    // alone does not.
    return errorCode_ != ErrorCode::NoError ||
           (state_ == State::Stopped && stopReason_ != StopReason::StoppingTemporarily);
}

void Vantor::setStateLocked(State state) {
    // Only a real change is announced, but the steps below run on every call, which lets a caller
    // re-run them with the current state.
    if (state_ != state) {
        state_ = state;
        announceLocked(state);
    }
    if (state_ == State::Initialized) threadEnded_.notify_all();
    // A stop or an error must reach the stream thread now, not at the end of its slice.
    if (runLoopShouldExitLocked()) loop_->interrupt();
    bool finishing = isFinishingLocked();
    // The exchange tells only the change from not finishing to finishing; notifying under
    // buffersMutex_ keeps a waiter that checked the flag under that mutex from missing the wakeup.
    if (finishing != finishing_.exchange(finishing) && finishing) {
        std::lock_guard guard(buffersMutex_);
        bufferReadyCondition_.notify_all();
    }
}

// On the main thread observers run once the lock is released (Lock). From other threads the
// announcement is posted at once, under the lock, so posts keep the order in which states were set.
void Vantor::announceLocked(State state) {
    // The stopping state of a failure tells why, for the listener's line.
    std::string cause =
        state == State::Stopping && stopReason_ == StopReason::StoppingError ? failureCause_ : std::string();
    // The cause is non-empty only for Stopping after a failure, so it travels with that
    // announcement alone.
    if (platform::isMainThread())
        pendingAnnouncements_.emplace_back(state, std::move(cause));
    else
        postStatus(state, std::move(cause));
}

// Each announcement carries its own state. One posted from another thread that runs after the
// player was freed is dropped, so that a new player at the same address never hears its predecessor.
void Vantor::postStatus(State state, std::string cause) {
    // The state goes as its integer value; the cause key is added only when there is a cause.
    platform::Dictionary info{{std::string(StateKey), platform::Value(vantor::toInt(state))}};
    if (!cause.empty()) info.emplace(std::string(CauseKey), platform::Value(std::move(cause)));
    if (platform::isMainThread()) {
        platform::NotificationCenter::defaultCenter().post(std::string(StatusChangedNotification), this,
                                                           std::move(info));
        return;
    }
    // The closure checks the weak alive_ before touching this; the destructor resets alive_, so a
    // post that runs after the player is gone does nothing.
    platform::post([alive = std::weak_ptr<const bool>(alive_), this, info = std::move(info)]() mutable {
        if (!alive.lock()) return;
        platform::NotificationCenter::defaultCenter().post(std::string(StatusChangedNotification), this,
                                                           std::move(info));
    });
}

void Vantor::failWithErrorCode(ErrorCode code) {
    Lock lock(*this);
    failWithErrorCodeLocked(code);
}

void Vantor::failWithCauseLocked(ErrorCode code, std::string cause, std::string_view detail) {
    // The first failure wins: a later cause neither replaces failureCause_ nor logs. With cause
    // "read failed" and detail "timeout" the line is "AudioStream: read failed: timeout".
    if (errorCode_ != ErrorCode::NoError) return;
    platform::log("AudioStream: " + cause + (detail.empty() ? "" : ": " + std::string(detail)));
    failureCause_ = std::move(cause);
    failWithErrorCodeLocked(code);
}

void Vantor::failWithErrorCodeLocked(ErrorCode code) {
    // Later codes are ignored, so errorCode keeps the first failure until the player is gone.
    if (errorCode_ != ErrorCode::NoError) return;
    errorCode_ = code;
    std::string text(vantor::toString(code));
    if (err_) {
        // A non-zero status is shown as four characters, highest byte first, followed by its
        // signed decimal value.
        auto status = std::uint32_t(err_);
        platform::logf("%s err: %c%c%c%c %d", text.c_str(), printable(std::uint8_t(status >> 24)),
                       printable(std::uint8_t(status >> 16)), printable(std::uint8_t(status >> 8)),
                       printable(std::uint8_t(status)), int(err_));
    } else {
        platform::log(text);
    }
    // Set before the state change, so the Stopping announcement carries failureCause_ and the exit
    // and finishing checks see a failure.
    stopReason_ = StopReason::StoppingError;
    // States with a running queue stop it; the queue's own result is not checked here.
    if (state_ == State::Playing || state_ == State::Buffering || state_ == State::Paused) {
        setStateLocked(State::Stopping);
        if (audioQueue_) audioQueue_->stop(true);
    } else if (state_ != State::Initialized || threadRunning_) {
        setStateLocked(State::Stopping);
    } else {
        setStateLocked(state_); // refreshes the finishing flag only
    }
    // The same title and message are reported for every code; presentAlertWithTitle only logs
    // them.
    presentAlertWithTitle("File Error", "Unable to configure network read stream.");
}

void Vantor::handleInterruptionChangeToState(std::int32_t interruptionState) {
    // Only a playing stream pauses, and the flag marks that the interruption paused it.
    if (interruptionState == media::AudioSession::BeginInterruption) {
        Lock lock(*this);
        if (state_ == State::Playing) {
            pauseLocked();
            pausedByInterruption_ = true;
        }
    } else if (interruptionState == media::AudioSession::EndInterruption) {
        // The session is activated on every end of an interruption, before the lock is taken, even
        // when nothing resumes.
        media::AudioSession::shared().setActive(true);
        Lock lock(*this);
        // A stream the listener paused has the flag clear, so the end of an interruption leaves it
        // paused.
        if (state_ == State::Paused && pausedByInterruption_) {
            pauseLocked();
            pausedByInterruption_ = false;
        }
    }
}

void Vantor::presentAlertWithTitle(std::string_view title, std::string_view message) {
    platform::log("--->Stream error " + std::string(title) + " : " + std::string(message));
}

// ---- accessors and class operations -------------------------------------------------------------

std::string Vantor::streamName() const {
    Guard guard(lock_);
    return streamName_;
}
void Vantor::setStreamName(std::string name) {
    Guard guard(lock_);
    streamName_ = std::move(name);
}
std::string Vantor::fileExtension() const {
    Guard guard(lock_);
    return fileExtension_;
}
void Vantor::setFileExtension(std::string extension) {
    Guard guard(lock_);
    fileExtension_ = std::move(extension);
}
platform::Dictionary Vantor::httpHeaders() const {
    Guard guard(lock_);
    // Without received headers an empty dictionary is returned.
    return httpHeaders_ ? *httpHeaders_ : platform::Dictionary{};
}

std::string Vantor::stringForErrorCode(std::int32_t code) {
    // Accepts 0 to kLastErrorCode inclusive; -1 or anything above gives the generic text.
    if (code < 0 || code > vantor::toInt(vantor::kLastErrorCode)) return "Audio playback failed";
    return std::string(vantor::toString(ErrorCode(code)));
}

std::string Vantor::failureCause() const {
    Guard guard(lock_);
    return failureCause_;
}

std::string Vantor::causeFromNotification(const platform::Notification& note) {
    // Notifications with any other name give an empty cause.
    if (note.name != StatusChangedNotification) return {};
    return note.userInfo[CauseKey].stringOr();
}

std::optional<Vantor::State> Vantor::stateFromNotification(const platform::Notification& note) {
    if (note.name != StatusChangedNotification) return std::nullopt;
    auto value = note.userInfo[StateKey].asInteger();
    // Missing or non-integer values and any value outside 0 to kLastState give nullopt, so no
    // out-of-range State is ever made.
    if (!value || *value < 0 || *value > vantor::toInt(vantor::kLastState)) return std::nullopt;
    return State(*value);
}
