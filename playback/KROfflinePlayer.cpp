/*
 * Drives one on-demand media player at a time and reports each change three ways: a notification
 * for playing, paused or stopped, the status blocks, and a finished block on failure or end. Each
 * play stops the previous item, checks the address, stores the context, and keeps or rebuilds the
 * virtual channel whose timeline is built from that context.
 */
#include "playback/KROfflinePlayer.hpp"

#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/RunLoop.hpp"
#include "platform/SharedInstance.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "playback/KRPlaybackManager.hpp"
#include "podcasts/KRPodcastService.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
constexpr const char* kPodcastChannelName = "Podcast";

// Read each time a player is created, so setPlayerOptions affects the next play, not the one
// already running.
media::MediaPlayer::Options& playerOptions() {
    static media::MediaPlayer::Options options;
    return options;
}

bool& sharedExists() {
    static bool exists = false;
    return exists;
}

const platform::Value& field(const platform::Dictionary& dictionary, std::string_view key) {
    static const platform::Value null;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? null : it->second;
}

// The streams of a context's timeline, in order: what a list is, whatever id it goes by.
std::vector<std::string> timelineStreams(const platform::Dictionary& context) {
    std::vector<std::string> streams;
    const auto& timeline = field(context, "timeline");
    if (!timeline.isArray()) return streams;
    for (const auto& entry : timeline.array()) {
        const auto* fields = entry.isDictionary() ? &entry.dictionary() : nullptr;
        // A non-dictionary entry or one without a text stream counts as "", which keeps positions
        // aligned: [a, 7, b] gives ["a", "", "b"].
        streams.push_back(fields ? field(*fields, "stream").asString().value_or("") : "");
    }
    return streams;
}

// Addresses in log lines lose their query: it may carry a listener's token.
} // namespace

KROfflinePlayer& KROfflinePlayer::sharedPlayer() {
    return platform::SharedInstance<KROfflinePlayer>::get();
}

void KROfflinePlayer::resetSharedPlayer() {
    platform::assertMainThread();
    platform::SharedInstance<KROfflinePlayer>::reset();
}

void KROfflinePlayer::setPlayerOptions(media::MediaPlayer::Options options) {
    playerOptions() = std::move(options);
}

bool KROfflinePlayer::exists() {
    return sharedExists();
}

KROfflinePlayer::KROfflinePlayer() {
    sharedExists() = true;
    KRPlaybackManager::addExclusivePlayer(this);
}

// Leaves the registry first, so no giveWay call reaches a player being destroyed, then drops the
// media player, then clears the exists flag.
KROfflinePlayer::~KROfflinePlayer() {
    KRPlaybackManager::removeExclusivePlayer(this);
    player_.reset();
    sharedExists() = false;
}

void KROfflinePlayer::playContentAtUrl(const std::optional<std::string>& url, platform::Dictionary context) {
    platform::assertMainThread();
    // Stops first even when the address is empty or refused, so the old item never keeps sounding;
    // stop also bumps plays_, which retires any queued refusal.
    stop();
    if (!url || url->empty()) return;
    // Addresses come from pages and remote documents: they may name the web only. A local file plays
    // only when it is one of our own downloads.
    const auto localPath = platform::pathForFileUrl(*url);
    // A local path must be a finished download; any other address must pass the media player's
    // address check.
    if (localPath ? !KRPodcastService::isDownloadedFile(*localPath)
                  : !media::MediaPlayer::isAcceptedAddress(*url))
        return refuse(*url);
    // A list is the same only with the same id and the same streams: two lists that happen to share
    // an id (a programme whose id is one of the browser's list ids) are still told apart.
    const bool sameList = timelineStreams(contentInfo_) == timelineStreams(context);
    // The context is replaced only after the address is accepted, so a refused play keeps the
    // previous context.
    contentInfo_ = std::move(context);
    platform::logf("Playing content: %s", platform::loggableAddress(*url).c_str());

    bool sameChannel = false;
    const auto& channelId = field(contentInfo_, "channelId");
    if (!channelId.isNull()) {
        auto id = static_cast<std::int32_t>(channelId.integerOr());
        // The channel is kept only for the same id and the same streams. With id 5 and an
        // unchanged list it is reused and only the playing mark moves; with id 5 and a new list,
        // or with id 6, a fresh channel with an empty timeline is built.
        if (virtualChannel_ && (virtualChannel_->channelId != id || !sameList)) virtualChannel_.reset();
        if (virtualChannel_) {
            markTimelineAsPlayingForUrl(*url);
            sameChannel = true;
        } else {
            virtualChannel_ = std::make_shared<KRChannelInfo>();
            virtualChannel_->channelName = kPodcastChannelName;
            virtualChannel_->channelId = id;
            virtualChannel_->timeLine = std::make_shared<KRTimeline>();
            virtualChannel_->timeLine->noSortOrFilter = true;
        }
    } else {
        virtualChannel_.reset();
    }
    if (auto controller = mainController_.lock()) controller->showPodcastPlayerWithSameChannel(sameChannel);

    // One player sounds at a time.
    KRPlaybackManager::soundAlone(this);

    // Cleared only for an accepted play, so a refusal's "refused address" stays until the next
    // good one.
    lastError_.clear();
    media::MediaPlayer::Observer observer;
    // Only ReadyToPlay and Failed matter here. The first logs the duration if it is known; the
    // second records the error and reports a failed finish, so the blocks hear a stop.
    observer.statusChanged = [this](media::MediaPlayer::Status status, const std::string& error) {
        if (status == media::MediaPlayer::Status::ReadyToPlay) {
            if (player_ && player_->duration()) platform::logf("Duration = %f", *player_->duration());
            return;
        }
        if (status != media::MediaPlayer::Status::Failed) return;
        platform::logf("Playing content failed: %s", error.c_str());
        lastError_ = error;
        itemFinished(true);
    };
    observer.ended = [this] {
        platform::log("Content played to its end");
        itemFinished(false);
    };
    player_ = localPath ? std::make_unique<media::MediaPlayer>(media::MediaPlayer::File{*localPath},
                                                               std::move(observer), playerOptions())
                        : std::make_unique<media::MediaPlayer>(*url, std::move(observer), playerOptions());
    player_->play();
    // Keeps the address text as passed, not the resolved path, so isPlayingStream matches what
    // callers give it.
    currentStream_ = *url;
    announce(StatePlaying);
}

void KROfflinePlayer::refuse(const std::string& url) {
    platform::logf("Refused content address: %s", platform::loggableAddress(url).c_str());
    lastError_ = "refused address";
    std::weak_ptr<bool> alive = alive_;
    // Posted rather than called, so the failure arrives after the caller's call returns. It is
    // dropped if the player was destroyed (alive_ gone), if a later play or stop moved plays_ on,
    // or if a player exists.
    platform::RunLoop::main().post([this, alive, play = plays_] {
        if (alive.lock() && play == plays_ && !player_) itemFinished(true);
    });
}

// Order: first the notification, then the status blocks with stopped, then the finished block,
// which is copied so it may replace itself.
void KROfflinePlayer::itemFinished(bool failed) {
    announce(StateStopped);
    tellStatus(true);
    if (auto finished = finishedBlock_) finished(failed);
}

void KROfflinePlayer::playContentInContextWithUrl(const std::string& url, bool updateContext) {
    platform::assertMainThread();
    if (updateContext) contentInfo_ = contextWithPlayingUrl(url);
    playContentAtUrl(url, contentInfo_);
}

bool KROfflinePlayer::isPlayingStream(std::string_view text) const {
    return !currentStream_.empty() && text == currentStream_;
}

void KROfflinePlayer::tellStatus(bool stopped) {
    // Copies: a block may replace itself.
    if (auto block = pauseStatusChanged_) block(stopped);
    if (auto block = itemStoppedBlock_) block(stopped);
}

void KROfflinePlayer::resume() {
    platform::assertMainThread();
    if (player_ && player_->status() != media::MediaPlayer::Status::Failed) {
        KRPlaybackManager::soundAlone(this);
        player_->play();
        announce(StatePlaying);
    }
    tellStatus(false);
}

void KROfflinePlayer::pause() {
    platform::assertMainThread();
    if (player_) {
        player_->pause();
        announce(StatePaused);
    }
    tellStatus(true);
}

// Posts only on a change, so two pauses in a row post once. announced_ holds a view, so state must
// be one of the State constants, which live for the whole program.
void KROfflinePlayer::announce(std::string_view state) {
    if (state == announced_) return;
    announced_ = state;
    platform::NotificationCenter::defaultCenter().post(std::string(StatusChangedNotification), nullptr,
                                                       platform::Dictionary{{"state", std::string(state)}});
}

void KROfflinePlayer::togglePlayback() {
    platform::assertMainThread();
    if (isPlaying())
        pause();
    else
        resume();
}

bool KROfflinePlayer::isPlaying() const {
    return player_ && player_->rate() > 0;
}

void KROfflinePlayer::stop() {
    platform::assertMainThread();
    ++plays_;
    // One-shot here: the block is cleared before it is called with true, so a caller must set it
    // again for the next item.
    if (auto block = std::exchange(itemStoppedBlock_, nullptr)) block(true);
    player_.reset();
    announce(StateStopped);
}

double KROfflinePlayer::contentElapsed() const {
    return player_ ? player_->currentTime() : kNotANumber;
}

double KROfflinePlayer::contentDuration() const {
    if (!player_ || !player_->duration()) return kNotANumber;
    return static_cast<double>(static_cast<float>(*player_->duration()));
}

void KROfflinePlayer::setPlaybackPosition(double seconds) {
    platform::assertMainThread();
    // Needs content and a finite time; NaN or infinity is ignored. A request for 12.9 seeks to 12.
    if (!player_ || !std::isfinite(seconds)) return;
    player_->seek(std::trunc(seconds));
    // Seeking plays; the blocks hear of it as of any resume.
    if (player_->rate() == 0) resume();
}

// Each dictionary entry gets playing true only when its stream equals text. A matching entry also
// copies its program and title to the top level, and the last match wins.
platform::Dictionary KROfflinePlayer::contextWithPlayingUrl(const std::string& text) const {
    platform::Dictionary context = contentInfo_;
    platform::Array entries = field(context, "timeline").array();
    for (auto& entry : entries) {
        auto* fields = entry.mutableDictionary();
        if (!fields) continue;
        bool playing = entry.has("stream") && entry["stream"].stringOr() == text;
        (*fields)["playing"] = playing;
        if (!playing) continue;
        context["program"] = entry["program"];
        context["title"] = entry["title"];
    }
    // The rewritten list is written back only when the context already had a timeline key, so a
    // context without one gains none.
    if (context.count("timeline")) context["timeline"] = std::move(entries);
    return context;
}

void KROfflinePlayer::markTimelineAsPlayingForUrl(const std::string& text) {
    platform::assertMainThread();
    // Null items are skipped; each other item is marked by exact stream equality, and its view, if
    // any, is updated to match.
    if (!virtualChannel_ || !virtualChannel_->timeLine) return;
    for (const auto& item : virtualChannel_->timeLine->items) {
        if (!item) continue;
        item->playing = item->stream == text;
        if (item->associatedView) item->associatedView->setIsPlaying(item->playing);
    }
}

// The channel argument is not consulted; the timeline is built from the stored context.
void KROfflinePlayer::requestTimelineForChannel(const std::shared_ptr<KRChannelInfo>&,
                                                TimelineBlock completion) {
    platform::assertMainThread();
    platform::log("Requesting podcast timeline");
    auto timeline = std::make_shared<KRTimeline>();
    timeline->noSortOrFilter = true;
    const auto& entries = field(contentInfo_, "timeline").array();
    timeline->items.reserve(entries.size());
    // The caller's list is newest first; the timeline holds the oldest first.
    for (const auto& entry : entries) {
        auto item = std::make_shared<KRTimelineItem>();
        item->elementType = "Podcast";
        item->title = entry["title"].stringOr();
        item->artist = entry["program"].stringOr();
        item->image = std::make_shared<KRElementImage>();
        item->image->fullSizeUrl = entry["imageUrl"].stringOr();
        item->playing = entry["playing"].boolOr();
        // The start time and the dd.MM.yy label are set only when date reads as a moment.
        if (auto date = entry["date"].asMoment()) {
            item->startTime = *date;
            item->time = platform::formatDate(*date, "dd.MM.yy");
        }
        item->stream = entry["stream"].stringOr();
        timeline->items.push_back(std::move(item));
    }
    // Entries [C, B, A] (newest first) become items [A, B, C].
    std::reverse(timeline->items.begin(), timeline->items.end());
    if (completion) completion(timeline);
}

void KROfflinePlayer::requestPastElementsForChannel(const std::shared_ptr<KRChannelInfo>&,
                                                    std::optional<platform::Moment>,
                                                    TimelineBlock completion) {
    platform::assertMainThread();
    // The virtual channel has no past elements, so completion gets nullptr at once.
    if (completion) completion(nullptr);
}
