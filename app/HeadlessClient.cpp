#include "HeadlessClient.hpp"

#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/Vantor.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"

#include <cinttypes>

namespace {

const char* stateLabel(int state) {
    switch (state) {
    case 0:
        return "Initialised";
    case 1:
        return "Starting File Thread";
    case 2:
        return "Waiting For Data";
    case 3:
        return "Flushing EOF";
    case 4:
        return "Waiting for Queue to Start";
    case 5:
        return "Playing";
    case 6:
        return "Buffering";
    case 7:
        return "Stopping";
    case 8:
        return "Stopped";
    case 9:
        return "Paused";
    default:
        return "Unknown";
    }
}

std::string clock(const std::optional<platform::Moment>& moment) {
    return moment ? platform::formatDate(*moment, "HH:mm", platform::Zone::Local) : std::string("--:--");
}

std::string describe(const KRTimelineItem& item) {
    std::string line = clock(item.startTime) + "  " + item.elementType;
    if (!item.artist.empty() || !item.title.empty()) {
        line += "  " + item.artist + (item.artist.empty() || item.title.empty() ? "" : " - ") + item.title;
    } else if (!item.program.empty()) {
        line += "  " + item.program;
    }
    return line;
}

std::string describe(const KRProgramInfo& info) {
    std::string type = info.element ? info.element->elementType : std::string();
    std::optional<platform::Moment> start;
    if (info.element) start = info.element->startTime;
    std::string line = clock(start) + "  " + (type.empty() ? "Program" : type);
    if (!info.artist.empty() || !info.title.empty()) {
        line += "  " + info.artist + (info.artist.empty() || info.title.empty() ? "" : " - ") + info.title;
    } else if (!info.programName.empty()) {
        line += "  " + info.programName;
    }
    return line;
}

// "artist  Name: biography, video, posts, images", naming only the sources the document has.
std::string describe(const KRArtistMetadata& artist) {
    std::vector<std::string> sources;
    if (!artist.bio.empty()) sources.push_back("biography");
    if (artist.youTube && !artist.youTube->empty()) sources.push_back("video");
    if (!artist.twitter.empty() || artist.facebook || artist.instagram) sources.push_back("posts");
    if (!artist.googleImages.empty()) sources.push_back("images");
    std::string line =
        "artist  " + (artist.artistName.empty() ? std::string("(no name)") : artist.artistName) + ":";
    if (sources.empty()) return line + " no sources";
    for (size_t i = 0; i < sources.size(); ++i)
        line += (i ? ", " : " ") + sources[i];
    return line;
}

} // namespace

HeadlessClient::HeadlessClient(std::string wantedChannel, std::FILE* out)
    : wantedChannel_(std::move(wantedChannel))
    , out_(out) {}

HeadlessClient::~HeadlessClient() {
    stop();
}

void HeadlessClient::say(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
}

void HeadlessClient::start() {
    std::weak_ptr<HeadlessClient> weak = weak_from_this();
    stateObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(Vantor::StatusChangedNotification), nullptr, [weak](const platform::Notification& note) {
            if (auto self = weak.lock()) self->stateChanged(note);
        });
    KRChannelProvider::sharedProvider()->provideChannelList([weak](const std::optional<KRChannelList>& list) {
        auto self = weak.lock();
        if (!self) return;
        if (!list || list->empty()) {
            self->say("no channels: the catalogue could not be read");
            return;
        }
        self->channelsArrived(*list);
    });
}

void HeadlessClient::stop() {
    if (stateObserver_) {
        platform::NotificationCenter::defaultCenter().removeObserver(stateObserver_);
        stateObserver_ = 0;
    }
    QDRadioManager::sharedManager().destroyStreamer();
}

void HeadlessClient::channelsArrived(const KRChannelList& channels) {
    say("channels:");
    for (const auto& channel : channels) {
        say("  " + std::to_string(channel->channelId) + "  " + channel->channelName + "  " +
            channel->streamUrl);
    }
    for (const auto& channel : channels) {
        if (wantedChannel_.empty() || channel->channelName == wantedChannel_) {
            selected_ = channel;
            break;
        }
    }
    if (!selected_) {
        say("no channel named \"" + wantedChannel_ + "\"; playing the first one");
        selected_ = channels.front();
    }
    say("selected: " + selected_->channelName);

    // As a channel pick does: select the station, then start it unpaused at full volume.
    QDRadioManager& radio = QDRadioManager::sharedManager();
    radio.setStationUrl(selected_->streamUrl, selected_->channelName);
    radio.playRadioStreamWithAlarmFallback(nullptr, 1.0f);

    std::weak_ptr<HeadlessClient> weak = weak_from_this();
    KRChannelProvider::sharedProvider()->subscribeToMetadataUpdates([weak](const KRChannelList& changed) {
        if (auto self = weak.lock()) self->channelsChanged(changed);
    });
}

void HeadlessClient::channelsChanged(const KRChannelList& changed) {
    for (const auto& channel : changed) {
        if (channel != selected_ || !channel->currentProgram) continue;
        // The provider reports a channel only when its programme changed, so every report is a new
        // track, even when two in a row read alike (two editorial items of one programme in a minute).
        say("now playing  " + describe(*channel->currentProgram));
        if (const auto& element = channel->currentProgram->element; element && !element->musicId.empty())
            showArtist(element->musicId);
        showTimeline();
    }
}

void HeadlessClient::showTimeline() {
    std::weak_ptr<HeadlessClient> weak = weak_from_this();
    KRChannelProvider::sharedProvider()->requestTimelineForChannel(
        selected_, [weak](const std::shared_ptr<KRTimeline>& timeline) {
            auto self = weak.lock();
            if (!self || !timeline) return;
            KRTimelineItemList items = timeline->items;
            if (auto past = self->selected_->pastElements())
                items = timeline->itemsMergedWithPastElements(*past);
            std::vector<std::string> lines;
            for (const auto& item : items) {
                if (item) lines.push_back(std::string(item->onAir ? "> " : "  ") + describe(*item));
            }
            if (lines == self->shownTimeline_) return;
            self->shownTimeline_ = lines;
            self->say("timeline of " + self->selected_->channelName + ":");
            for (const auto& line : lines)
                self->say("  " + line);
        });
}

void HeadlessClient::showArtist(const std::string& musicId) {
    if (!artistService_) artistService_ = std::make_unique<KRArtistMetadataService>();
    std::weak_ptr<HeadlessClient> weak = weak_from_this();
    artistService_->requestMetadataForMusicId(
        musicId, [weak, musicId](std::shared_ptr<KRArtistMetadata> artist) {
            auto self = weak.lock();
            if (!self) return;
            self->say(artist ? describe(*artist) : "artist  (nothing for music id " + musicId + ")");
        });
}

void HeadlessClient::stateChanged(const platform::Notification& note) {
    auto state = Vantor::stateFromNotification(note);
    if (!state) return;
    say(std::string("stream: ") + stateLabel(*state) + " (" + std::to_string(*state) + ")");
}
