/*
 * Drives live radio from the channel catalogue without a screen and reports each step as a flushed
 * line on out_. start registers for player status and remote-control notifications, then asks the
 * provider for the list. channelsArrived prints the list, selects the wanted channel and
 * subscribes to metadata updates. Those updates print the now-playing line, the artist's sources
 * and the merged timeline. The lambdas in start, showTimeline and showArtist lock weak_ptrs from
 * weak_from_this, so they act only while the client is owned by a shared_ptr.
 */
#include "HeadlessClient.hpp"

#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "platform/WeakCall.hpp"
#include "playback/QDRadioManager.hpp"
#include "playback/RemoteRadioControl.hpp"
#include "playback/Vantor.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "ui/AppEvents.hpp"

#include <cinttypes>

namespace {

std::string clock(const std::optional<platform::Moment>& moment) {
    // A missing time prints as "--:--", so every line starts with five characters of time.
    return moment ? platform::formatDate(*moment, "HH:mm", platform::Zone::Local) : std::string("--:--");
}

std::string describe(const KRTimelineItem& item) {
    std::string line = clock(item.startTime) + "  " + item.elementType;
    if (!item.artist.empty() || !item.title.empty()) {
        // The dash appears only when both parts exist: "Artist - Title", otherwise whichever one
        // is present.
        line += "  " + item.artist + (item.artist.empty() || item.title.empty() ? "" : " - ") + item.title;
    } else if (!item.program.empty()) {
        line += "  " + item.program;
    }
    return line;
}

std::string describe(const KRProgramInfo& info) {
    // The element may be null; the type is then empty and the line reads "Program".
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

std::string describe(const KRArtistMetadata& artist) {
    std::vector<std::string> sources;
    if (!artist.bio.empty()) sources.push_back("biography");
    if (artist.youTube && !artist.youTube->empty()) sources.push_back("video");
    if (!artist.twitter.empty() || artist.facebook || artist.instagram) sources.push_back("posts");
    if (!artist.googleImages.empty()) sources.push_back("images");
    std::string line =
        "artist  " + (artist.artistName.empty() ? std::string("(no name)") : artist.artistName) + ":";
    // An artist with only a biography reads "artist  Name: biography"; one with none reads "artist
    // Name: no sources".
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
    // Flushing after each line lets a reader on a pipe see every line as it happens.
    std::fflush(out_);
}

std::shared_ptr<KRChannelInfo> HeadlessClient::channelToPlay(const KRChannelList& channels,
                                                             std::string_view wanted) {
    // An exact name match wins, and null entries are skipped. Otherwise the first entry is
    // returned, and nullptr only for an empty list.
    for (const auto& channel : channels)
        if (channel && channel->channelName == wanted) return channel;
    return channels.empty() ? nullptr : channels.front();
}

void HeadlessClient::start() {
    // If the client is not owned by a shared_ptr, this weak_ptr is empty and every callback below
    // returns at once.
    std::weak_ptr<HeadlessClient> weak = weak_from_this();
    stateObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(Vantor::StatusChangedNotification), nullptr,
        platform::weakCall(weak, &HeadlessClient::stateChanged));
    remoteObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(ui::kRemoteControlEvent), nullptr,
        platform::weakCall(weak, &HeadlessClient::remoteEvent));
    KRChannelProvider::sharedProvider()->provideChannelList([weak](const std::optional<KRChannelList>& list) {
        auto self = weak.lock();
        if (!self) return;
        // Both a failed read and an empty list end here with one line; no channel is selected and
        // no metadata subscription is made.
        if (!list || list->empty()) {
            self->say("no channels: the catalogue could not be read");
            return;
        }
        self->channelsArrived(*list);
    });
}

void HeadlessClient::startObserving() {
    // Only the status observer is registered here; there is no remote observer and no catalogue
    // request.
    stateObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(Vantor::StatusChangedNotification), nullptr,
        platform::weakCall(this, &HeadlessClient::stateChanged));
}

void HeadlessClient::stop() {
    // Tokens are reset to 0 so a later stop, such as the destructor's, does not remove them twice;
    // the streamer is destroyed on every call.
    if (stateObserver_) {
        platform::NotificationCenter::defaultCenter().removeObserver(stateObserver_);
        stateObserver_ = 0;
    }
    if (remoteObserver_) {
        platform::NotificationCenter::defaultCenter().removeObserver(remoteObserver_);
        remoteObserver_ = 0;
    }
    QDRadioManager::sharedManager().destroyStreamer();
}

void HeadlessClient::notifyChanged() {
    if (changed_) changed_();
}

void HeadlessClient::remoteEvent(const platform::Notification& note) {
    auto event = ui::remoteEventOf(note);
    // Remote events that arrive before any channel is selected are dropped.
    if (!event || !selected_) return;
    applyRemoteEventToRadio(*event);
    say(std::string("remote: ") + std::string(ui::toString(*event)));
}

void HeadlessClient::select(const std::shared_ptr<KRChannelInfo>& channel) {
    // A null channel or the current one does nothing, so reselecting never restarts the stream.
    if (!channel || channel == selected_) return;
    selected_ = channel;
    nowPlaying_.clear();
    // Clearing the shown timeline makes the next timeline print in full, even if it reads like the
    // previous channel's.
    shownTimeline_.clear();
    say("selected: " + selected_->channelName);
    // As a channel pick does: select the station, then start it unpaused at full volume.
    QDRadioManager& radio = QDRadioManager::sharedManager();
    radio.setStationUrl(selected_->streamUrl, selected_->channelName);
    radio.playRadioStreamWithAlarmFallback(nullptr, 1.0f);
    // The first now-playing text comes from the catalogue's current programme, before any update
    // arrives.
    if (selected_->currentProgram) nowPlaying_ = describe(*selected_->currentProgram);
    notifyChanged();
}

void HeadlessClient::channelsArrived(const KRChannelList& channels) {
    channels_ = channels;
    say("channels:");
    for (const auto& channel : channels) {
        say("  " + std::to_string(channel->channelId) + "  " + channel->channelName + "  " +
            channel->streamUrl);
    }
    std::shared_ptr<KRChannelInfo> wanted = channelToPlay(channels, wantedChannel_);
    // The warning is printed only when a name was asked for and the fallback channel has a
    // different name.
    if (wanted && !wantedChannel_.empty() && wanted->channelName != wantedChannel_)
        say("no channel named \"" + wantedChannel_ + "\"; playing the first one");
    select(wanted);

    // The subscription starts after select, so the first reports are compared against the chosen
    // channel.
    KRChannelProvider::sharedProvider()->subscribeToMetadataUpdates(
        platform::weakCall(this, &HeadlessClient::channelsChanged));
}

void HeadlessClient::channelsChanged(const KRChannelList& changed) {
    for (const auto& channel : changed) {
        // Reports for other channels, or with no current programme, are ignored.
        if (channel != selected_ || !channel->currentProgram) continue;
        // The provider reports a channel only when its programme changed, so every report is a new
        // track, even when two in a row read alike (two editorial items of one programme in a minute).
        nowPlaying_ = describe(*channel->currentProgram);
        say("now playing  " + nowPlaying_);
        notifyChanged();
        // The artist is looked up only when the on-air element carries a music id.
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
            // When the channel has past elements, they are merged into the timeline before
            // printing.
            if (auto past = self->selected_->pastElements())
                items = timeline->itemsMergedWithPastElements(*past);
            std::vector<std::string> lines;
            for (const auto& item : items) {
                // "> " marks the item on air; null items are skipped.
                if (item) lines.push_back(std::string(item->onAir ? "> " : "  ") + describe(*item));
            }
            // A timeline identical to the last one printed is not printed again.
            if (lines == self->shownTimeline_) return;
            self->shownTimeline_ = lines;
            self->say("timeline of " + self->selected_->channelName + ":");
            for (const auto& line : lines)
                self->say("  " + line);
        });
}

void HeadlessClient::stateChanged(const platform::Notification& note) {
    auto state = Vantor::stateFromNotification(note);
    if (!state) return;
    streamState_ = vantor::toString(*state);
    const std::string& station = QDRadioManager::sharedManager().stationName();
    // The station is printed only when it has a name that differs from the last one told.
    if (!station.empty() && station != toldStation_) {
        toldStation_ = station;
        say("station: " + station);
    }
    // A failure's stopping line says why, when the player knows.
    const std::string cause = Vantor::causeFromNotification(note);
    // Each state change prints one line of the form "stream: NAME (N)", with ": cause" added when
    // the notification carries one.
    say("stream: " + streamState_ + " (" + std::to_string(vantor::toInt(*state)) + ")" +
        (cause.empty() ? "" : ": " + cause));
    notifyChanged();
}

void HeadlessClient::showArtist(const std::string& musicId) {
    // The service is created on the first lookup and reused for later ones.
    if (!artistService_) artistService_ = std::make_unique<KRArtistMetadataService>();
    std::weak_ptr<HeadlessClient> weak = weak_from_this();
    artistService_->requestMetadataForMusicId(
        musicId, [weak, musicId](std::shared_ptr<KRArtistMetadata> artist) {
            auto self = weak.lock();
            if (!self) return;
            self->say(artist ? describe(*artist) : "artist  (nothing for music id " + musicId + ")");
        });
}
