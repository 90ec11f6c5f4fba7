/*
 * Runs a podcast session as a chain of service callbacks. start asks for the station's index;
 * indexArrived prints it and asks for recent episodes; episodesArrived then ends the run or plays
 * or downloads the numbered episode. finish passes the exit status to done_. stop cancels the
 * progress timer, detaches the offline player and counts an unfinished download as a failure. The
 * play and download callbacks lock weak_ptrs from weak_from_this, so the client must be owned by a
 * shared_ptr for them to report.
 */
#include "PodcastClient.hpp"

#include "platform/Dates.hpp"
#include "platform/Url.hpp"
#include "platform/WeakCall.hpp"
#include "playback/KROfflinePlayer.hpp"

#include <cmath>

namespace {

// How often a playing episode's position is printed.
constexpr double kProgressLines = 5.0;
// The recent-episodes list as the podcast browser passes it: its own list id.
constexpr int kRecentListId = 9000;

std::string day(const std::optional<platform::Moment>& date) {
    return date ? platform::formatDate(*date, "dd.MM.yy HH:mm") : std::string("--.--.-- --:--");
}

std::string seconds(double value) {
    // NaN and infinite values print as "-".
    if (!std::isfinite(value)) return "-";
    char text[32];
    // For example, 12.345 prints as "12.3 s".
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

} // namespace

PodcastClient::PodcastClient(std::int64_t stationId, int playEpisode, int downloadEpisode, std::FILE* out,
                             std::function<void(int)> done)
    : stationId_(stationId)
    , playEpisode_(playEpisode)
    , downloadEpisode_(downloadEpisode)
    , out_(out)
    , done_(std::move(done)) {}

PodcastClient::~PodcastClient() {
    stop();
}

void PodcastClient::say(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void PodcastClient::start() {
    service_ = KRPodcastService::create();
    service_->requestPodcastIndex(platform::weakCall(this, &PodcastClient::indexArrived), stationId_);
}

bool PodcastClient::stop() {
    progressTimer_.cancel();
    // The player is touched only if it exists. Its finished block is cleared before stop, so this
    // stop cannot report back into finish.
    if (KROfflinePlayer::exists()) {
        KROfflinePlayer::sharedPlayer().setFinishedBlock(nullptr);
        KROfflinePlayer::sharedPlayer().stop();
    }
    // Play and listing runs succeed here, and so does a download that already finished. finished_
    // is set before the message, so a second stop, such as the destructor's, returns true.
    if (downloadEpisode_ <= 0 || finished_) return true;
    finished_ = true;
    say("download did not finish: stopped before the transfer ended");
    service_.reset(); // cancels the transfer, which removes its part file
    return false;
}

void PodcastClient::finish(int status) {
    finished_ = true;
    progressTimer_.cancel();
    // done_ is copied first, so the handler runs even if calling it replaces or clears done_.
    if (auto done = done_) done(status);
}

void PodcastClient::indexArrived(const KRPodcastChannelList& programmes) {
    say("podcast programmes of station " + std::to_string(stationId_) + ":");
    for (const auto& programme : programmes)
        say("  " + std::to_string(programme->channelId) + "  " + programme->title +
            (programme->thumb ? "" : "  (no thumbnail)"));
    service_->requestRecentPodcastsForStation(stationId_,
                                              platform::weakCall(this, &PodcastClient::episodesArrived));
}

void PodcastClient::episodesArrived(const KRPodcastItemList& episodes) {
    say("recent episodes:");
    for (std::size_t i = 0; i < episodes.size(); ++i) {
        const auto& episode = *episodes[i];
        say("  " + std::to_string(i + 1) + "  " + day(episode.date) + "  " +
            service_->channelNameForPodcastId(episode.podcastId) + "  " + episode.title + "  " +
            episode.duration);
    }
    // Episodes are numbered from 1. With three episodes, asking for 5 (or 0) prints "no episode 5"
    // and returns null.
    auto pick = [&](int number) -> const KRPodcastItem* {
        if (number < 1 || static_cast<std::size_t>(number) > episodes.size()) {
            say("no episode " + std::to_string(number));
            return nullptr;
        }
        return episodes[static_cast<std::size_t>(number - 1)].get();
    };
    // A download takes precedence when both a download and a play are given.
    if (downloadEpisode_ > 0) {
        if (auto episode = pick(downloadEpisode_)) return download(*episode);
        return finish(1);
    }
    if (playEpisode_ > 0) {
        if (auto episode = pick(playEpisode_)) return play(*episode, episodes);
        return finish(1);
    }
    // With neither asked for, the listing alone is the run, and it ends with status 0.
    finish(0);
}

void PodcastClient::play(const KRPodcastItem& episode, const KRPodcastItemList& episodes) {
    // The context the podcast browser hands over for its recent-episodes list.
    platform::Array timeline;
    for (const auto& item : episodes) {
        platform::Dictionary entry;
        entry["title"] = item->title;
        entry["program"] = service_->channelNameForPodcastId(item->podcastId);
        // The playing flag is set by URL match, so every entry sharing the chosen episode's URL is
        // marked.
        entry["playing"] = item->url == episode.url;
        entry["stream"] = item->url;
        if (item->date) entry["date"] = *item->date;
        timeline.emplace_back(std::move(entry));
    }
    platform::Dictionary context;
    context["channelId"] = kRecentListId;
    context["title"] = episode.title;
    context["program"] = service_->channelNameForPodcastId(episode.podcastId);
    context["timeline"] = std::move(timeline);
    auto& player = KROfflinePlayer::sharedPlayer();
    std::weak_ptr<PodcastClient> weak = weak_from_this();
    player.setFinishedBlock([weak](bool failed) {
        auto self = weak.lock();
        if (!self) return;
        auto& offline = KROfflinePlayer::sharedPlayer();
        self->say(failed ? "episode failed: " + offline.lastError()
                         : "episode ended at " + seconds(offline.contentElapsed()));
        // A playback failure ends the run with status 1, and a normal end with status 0.
        self->finish(failed ? 1 : 0);
    });
    say("playing: " + episode.title + "  " + platform::loggableAddress(episode.url));
    player.playContentAtUrl(episode.url, std::move(context));
    // Prints the position every kProgressLines (5) seconds until finish or stop cancels the timer.
    progressTimer_ = platform::RunLoop::main().every(kProgressLines, [weak] {
        auto self = weak.lock();
        if (!self) return;
        auto& offline = KROfflinePlayer::sharedPlayer();
        self->say("episode: " + seconds(offline.contentElapsed()) + " of " +
                  seconds(offline.contentDuration()) + (offline.isPlaying() ? "" : " (paused)"));
    });
}

void PodcastClient::download(const KRPodcastItem& episode) {
    say("downloading: " + episode.title + "  " + platform::loggableAddress(episode.url));
    std::weak_ptr<PodcastClient> weak = weak_from_this();
    // The path is filled in after downloadPodcast returns; the completion lambda shares the string
    // and reads it when the download ends.
    auto target = std::make_shared<std::string>();
    auto started = service_->downloadPodcast(
        episode,
        [weak](float progress) {
            auto self = weak.lock();
            // The quarter is truncated: progress 0.6 gives 2 and prints "50 %", and further
            // progress within the same quarter prints nothing.
            int quarter = static_cast<int>(progress * 4);
            if (!self || quarter == self->lastQuarter_) return;
            self->lastQuarter_ = quarter;
            self->say("download: " + std::to_string(quarter * 25) + " %");
        },
        [weak, target](bool succeeded) {
            auto self = weak.lock();
            if (!self) return;
            // Download info is stored only after a successful download.
            if (succeeded) self->service_->storeDownloadInfo();
            self->say(succeeded ? "downloaded to " + *target : std::string("download failed"));
            self->finish(succeeded ? 0 : 1);
        });
    *target = started->targetPath;
}
