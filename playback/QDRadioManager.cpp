#include "playback/QDRadioManager.hpp"

#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/Settings.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "platform/WeakCall.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "playback/KRStreamHelper.hpp"
#include "playback/VantorStreamPlayer.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/catalogue/KRChannelProviderProtocol.hpp"

#include <string>

namespace {

constexpr float DefaultPlayVolume = 1000.0f;
constexpr const char* PlayStreamEvent = "playStream";
constexpr const char* TotalPlayStreamEvent = "totalPlayStream";
constexpr const char* PausedScreen = "Paused";
// The application is always in the foreground state when it starts audio here.
constexpr int ApplicationStateActive = 0;

LiveStreamPlayer::Factory& streamerFactory() {
    static LiveStreamPlayer::Factory factory;
    return factory;
}

std::string orNull(const std::string& text) {
    return text.empty() ? "(null)" : text;
}

void endListeningSpan() {
    KRAnalytics::endTimedEvent(PlayStreamEvent);
    KRAnalytics::endCumulativeEvent(TotalPlayStreamEvent);
    KRAnalytics::setAppScreen(PausedScreen);
}

} // namespace

QDRadioManager& QDRadioManager::sharedManager() {
    return platform::SharedInstance<QDRadioManager>::get();
}

void QDRadioManager::resetSharedManager() {
    platform::SharedInstance<QDRadioManager>::reset();
}

void QDRadioManager::setStreamerFactory(LiveStreamPlayer::Factory factory) {
    streamerFactory() = std::move(factory);
}

std::string QDRadioManager::streamRequestAddress(std::string_view streamUrl, std::string_view clientTag) {
    // A channel address that already carries a query gets the tag as one more parameter; a second
    // '?' would make the tag part of the last value of the first query.
    std::string_view base = streamUrl;
    std::string_view fragment;
    if (auto hash = streamUrl.find('#'); hash != std::string_view::npos) {
        base = streamUrl.substr(0, hash);
        fragment = streamUrl.substr(hash);
    }
    std::string address(base);
    if (base.find('?') == std::string_view::npos)
        address += '?';
    else if (address.back() != '?' && address.back() != '&')
        address += '&';
    address += platform::escapeQueryComponent(clientTag);
    address += "&iOS";
    address += fragment;
    return address;
}

QDRadioManager::QDRadioManager() {
    KRPlaybackManager::addExclusivePlayer(this);
    platform::NotificationCenter::defaultCenter().addObserverFor(
        this, std::string(KRChannelProviderProtocol::StreamAddressChangedNotification), nullptr,
        [this](const platform::Notification& note) { streamAddressChanged(note); });
}

QDRadioManager::~QDRadioManager() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    KRPlaybackManager::removeExclusivePlayer(this);
    if (streamer_) {
        streamer_->stopObserving();
        streamer_->stop();
    }
}

bool QDRadioManager::isPlaying() const {
    return streamer_ && streamer_->isPlaying();
}

bool QDRadioManager::pausedOrEnded() const {
    return paused_ || !streamer_ || endedPlayer_.lock() == streamer_;
}

void QDRadioManager::applyVolume(float volume) {
    if (streamer_ && volume < VolumeUnchanged) streamer_->setCurrentVolume(volume);
}

void QDRadioManager::notifyPaused() {
    if (pauseNotify_) pauseNotify_();
}

void QDRadioManager::giveWayToOtherPlayer() {
    if (hasStream()) pauseRadioStream();
}

void QDRadioManager::playRadioStreamWithAlarmFallback(const void* target, float volume) {
    platform::assertMainThread();
    // One player sounds at a time: live radio ends on-demand playback.
    KRPlaybackManager::soundAlone(this);
    fallbackTarget_ = target;
    paused_ = false;
    listening_ = true;
    // A player whose failure or end has been reported never plays again, also while it winds down
    // before its teardown: a play in that time starts a new one at once.
    if (streamer_ && endedPlayer_.lock() == streamer_) {
        platform::log("playRadioStreamWithAlarmFallback: stream has ended, starting a new one");
        destroyStreamer();
    }
    if (streamer_) {
        if (streamer_->isPlaying()) {
            platform::log("playRadioStreamWithAlarmFallback: isPlaying = 1");
            applyVolume(volume);
            return;
        }
        if (streamer_->isWaiting()) {
            applyVolume(volume);
            platform::logf("playRadioStreamWithAlarmFallback: isWaiting = %d",
                           streamer_->isPlaying() ? 1 : 0);
            return;
        }
        if (streamer_->isPaused()) {
            applyVolume(volume);
            platform::log("playRadioStreamWithAlarmFallback: start from paused");
            streamer_->start();
            return;
        }
        if (streamer_->state() != vantor::State::Initialized) {
            applyVolume(volume);
            platform::log("playRadioStreamWithAlarmFallback: stream already playing");
            return;
        }
        // A started player back in its first state has ended (the server closed the stream or the
        // request could not be opened): it will never play again, so a new one takes its place.
        platform::log("playRadioStreamWithAlarmFallback: stream has ended, starting a new one");
        destroyStreamer();
    }
    createStreamer();
    if (!streamer_) return;
    applyVolume(volume);
    streamer_->setStreamName(stationName_);
    streamer_->start();
    KRPlaybackManager::sharedManager().makeStreamCurrent(shared_from_this());
    KRAnalytics::beginTimedEvent(PlayStreamEvent, stationName_);
    KRAnalytics::beginCumulativeEvent(TotalPlayStreamEvent);
    KRAnalytics::setAppScreen(stationName_);
}

void QDRadioManager::pauseRadioStream() {
    platform::assertMainThread();
    endListeningSpan();
    platform::log("Pause radio stream");
    // Also while an interruption holds the player paused: keeping it would let the end of the
    // interruption resume a stream that the listener has paused.
    // Paused before the player goes, so that those who hear its stop know the listener paused it.
    paused_ = true;
    listening_ = false;
    destroyStreamer();
    notifyPaused();
}

void QDRadioManager::toggleRadioStream() {
    platform::assertMainThread();
    if (isPlaying())
        pauseRadioStream();
    else
        playRadioStreamWithAlarmFallback(fallbackTarget_, DefaultPlayVolume);
}

void QDRadioManager::setStationUrl(const std::string& url, const std::string& name) {
    platform::assertMainThread();
    if (url.empty()) return;
    platform::logf("setStaionUrl = %s  CurrentStation = %s", platform::loggableAddress(url).c_str(),
                   orNull(platform::loggableAddress(streamUrl_)).c_str());
    if (url == streamUrl_) {
        platform::logf("Already playing %s", platform::loggableAddress(url).c_str());
        return;
    }
    streamUrl_ = url;
    stationName_ = name;
    const bool wasPlaying = isPlaying();
    platform::logf("Stream playing = %d", wasPlaying ? 1 : 0);
    if (streamer_) destroyStreamer();
    if (wasPlaying) {
        platform::logf("Restarting stream with updated url: %s",
                       platform::loggableAddress(streamUrl_).c_str());
        playRadioStreamWithAlarmFallback(fallbackTarget_, DefaultPlayVolume);
    }
}

void QDRadioManager::streamAddressChanged(const platform::Notification& note) {
    platform::assertMainThread();
    using Protocol = KRChannelProviderProtocol;
    if (streamUrl_.empty() || note.userInfo[Protocol::OldStreamUrlKey].stringOr() != streamUrl_) return;
    const std::string address = note.userInfo[Protocol::StreamUrlKey].stringOr();
    if (address.empty()) return;
    // The old address is never played again: a play from now on starts the new one.
    streamUrl_ = address;
    platform::logf("Stream of %s moved to %s", orNull(stationName_).c_str(),
                   platform::loggableAddress(streamUrl_).c_str());
    // The listener still wants to hear it, whether it plays, is still starting, or failed to start
    // at the old address.
    if (!listening_) return;
    destroyStreamer();
    platform::logf("Restarting stream with updated url: %s", platform::loggableAddress(streamUrl_).c_str());
    playRadioStreamWithAlarmFallback(fallbackTarget_, DefaultPlayVolume);
}

void QDRadioManager::destroyStreamer() {
    platform::assertMainThread();
    endListeningSpan();
    if (!streamer_) return;
    std::shared_ptr<LiveStreamPlayer> player = std::move(streamer_);
    streamer_.reset();
    player->stopObserving();
    player->stop();
    // Its thread has posted its last states to the main loop by now. Releasing the player only
    // after those have been delivered keeps its address from being reused by a new player while
    // they are still on their way.
    platform::post([player]() mutable { player.reset(); });
}

void QDRadioManager::createStreamer() {
    platform::assertMainThread();
    if (streamer_) return;
    platform::logf("Attempting to play audio in application state = %d", ApplicationStateActive);
    const std::string address =
        streamRequestAddress(streamUrl_, platform::Settings::shared().get(platform::setting::ClientTag));
    auto& factory = streamerFactory();
    auto player = factory ? factory(address) : VantorStreamPlayer::make(address);
    if (!player) {
        platform::logf("The stream address of %s is not a playable URL; nothing plays",
                       orNull(stationName_).c_str());
        return;
    }
    streamer_ = player;
    std::weak_ptr<QDRadioManager> weakSelf = weak_from_this();
    std::weak_ptr<LiveStreamPlayer> weakPlayer = player;
    player->observeStatus([weakSelf, weakPlayer](vantor::State state) {
        auto self = weakSelf.lock();
        auto sender = weakPlayer.lock();
        if (self && sender) self->playbackStateChanged(sender, state);
    });
}

void QDRadioManager::attempStreamRecovery() {
    KRStreamHelper::sharedHelper().scheduleReconnect();
}

void QDRadioManager::scheduleTeardown(const std::shared_ptr<LiveStreamPlayer>& player,
                                      platform::Seconds delay) {
    std::weak_ptr<QDRadioManager> weakSelf = weak_from_this();
    std::weak_ptr<LiveStreamPlayer> weakPlayer = player;
    platform::RunLoop::main().after(delay, [weakSelf, weakPlayer] {
        auto self = weakSelf.lock();
        auto failed = weakPlayer.lock();
        // By ownership: a player made since (even at the same address) is never the failed one.
        if (self && failed && failed == self->streamer_) self->destroyStreamer();
    });
}

void QDRadioManager::playbackStateChanged(const std::shared_ptr<LiveStreamPlayer>& sender,
                                          vantor::State state) {
    platform::assertMainThread();
    if (sender != streamer_) return;
    platform::logf("AudioStream state change: %d", int(vantor::toInt(state)));
    // Playing has a line of its own below.
    if (state != vantor::State::Playing) platform::log(vantor::toString(state));
    const bool alreadyEnded = endedPlayer_.lock() == sender;
    if (state == vantor::State::Playing) {
        platform::logf("Playing with target = %s", fallbackTarget_ ? "(target)" : "(null)");
    } else if (state == vantor::State::Stopping) {
        const vantor::ErrorCode error = sender->errorCode();
        platform::logf("Error = %d", int(vantor::toInt(error)));
        if (error == vantor::ErrorCode::AudioDataNotFound) {
            platform::post(platform::weakCall(this, &QDRadioManager::attempStreamRecovery));
        }
        if (error != vantor::ErrorCode::NoError && !alreadyEnded) {
            endedPlayer_ = sender;
            notifyPaused();
            scheduleTeardown(sender, FailedPlayerTeardownDelay);
        }
    } else if (state == vantor::State::Initialized && !alreadyEnded) {
        // The player's thread has ended without a failure being reported: the server closed the
        // stream, or the request could not be opened. Nothing will play, so say so and drop it.
        platform::log("Stream ended; dropping the idle player");
        endedPlayer_ = sender;
        notifyPaused();
        scheduleTeardown(sender, 0);
    }
}

void QDRadioManager::requestPlay() {
    playRadioStreamWithAlarmFallback(fallbackTarget_, DefaultPlayVolume);
}

void QDRadioManager::requestPause() {
    pauseRadioStream();
}
