/*
 * Fills a context from either the playing programme info or a timeline entry, copying texts into
 * fields and selected element values into contentDict; both look up the channel name through the
 * shared channel provider. uidString reads contentDict back to build the identity that equals
 * compares, and programInfo rebuilds a programme info from the same dictionary.
 */
#include "radio/context/KRInfoPanelContext.hpp"

#include "platform/Dates.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <cmath>

using platform::Value;

namespace {

void putIfPresent(platform::Dictionary& dict, const char* key, const Value& value) {
    // Null values are left out, so readers see a null and a missing key alike.
    if (!value.isNull()) dict[key] = value;
}

void putIfNotEmpty(platform::Dictionary& dict, const char* key, const std::string& text) {
    if (!text.empty()) dict[key] = text;
}

std::string contentText(const platform::Dictionary& content, std::string_view key) {
    auto found = content.find(key);
    return found == content.end() ? std::string() : found->second.stringOr();
}

std::optional<std::string> channelNameFor(std::int32_t channelId) {
    return KRChannelProvider::sharedProvider()->channelNameForId(channelId);
}

} // namespace

void KRInfoPanelContext::configureFromProgramInfo(const KRProgramInfo& info) {
    // Stands in when the info has no element, so the reads below take default fields.
    static const KRProgramElement noElement;
    const KRProgramElement& element = info.element ? *info.element : noElement;
    elementType = element.elementType;
    artistName = info.artist;
    title = info.title;
    program = info.programName;

    // Cleared because keys are only added when present: a key from an earlier configuration would
    // otherwise survive into the identity.
    contentDict.clear();
    putIfNotEmpty(contentDict, "MusicId", element.musicId);
    // Only news with entries gets programName, so uidString identifies other programmes by their
    // parent programme name or by start time.
    if (!element.newsElements.isNull()) {
        contentDict["News"] = element.newsElements;
        putIfNotEmpty(contentDict, "programName", element.programName);
        putIfPresent(contentDict, "Hosts", element.hosts);
    }
    putIfNotEmpty(contentDict, "parentProgramName", element.parentProgramName);
    putIfPresent(contentDict, "programInfo", element.programInfo);

    channelName = channelNameFor(info.channelId);
    channelId = info.channelId;
    startTime = element.startTime;
    playState = element.playState;
}

void KRInfoPanelContext::configureFromTimelineItem(const KRTimelineItem& item) {
    elementType = item.elementType;
    artistName = item.artist;
    title = item.title;
    program = item.program;
    startTime = item.startTime;
    playState = item.onAir ? KRProgramElement::PlayStateOnAir : KRProgramElement::PlayStatePlayed;
    // Replaced whole by the entry's dictionary, so nothing from an earlier configuration survives;
    // "stream" is added on top when the entry has one.
    contentDict = item.contentDictionary;
    putIfNotEmpty(contentDict, "stream", item.stream);
    channelName = channelNameFor(item.channelId);
    channelId = item.channelId;
}

std::string KRInfoPanelContext::uidString() const {
    // A song with MusicId "123" gives "Music/123"; without one, artist "A" and title "B" give
    // "Music//A/B".
    if (elementType == "Music") {
        const std::string musicId = contentText(contentDict, "MusicId");
        if (!musicId.empty()) return elementType + "/" + musicId;
        // No id is never taken for an id: ids are not empty, so "Music//" cannot be one.
        return elementType + "//" + artistName + "/" + title;
    }
    // The first non-empty of these keys wins: programName "Morning" on a "News" element gives
    // "News/Morning".
    for (const char* key : {"programName", "programTitle", "parentProgramName"}) {
        const std::string name = contentText(contentDict, key);
        if (!name.empty()) return elementType + "/" + name;
    }
    if (elementType.empty()) return "Unknown";
    std::string uid = elementType + "/Unknown";
    // Whole seconds only: a start at 3600.9 seconds gives "Talk/Unknown@3600", so two such
    // elements differ by start.
    if (startTime) uid += "@" + std::to_string(static_cast<long long>(std::floor(startTime->seconds)));
    return uid;
}

std::string KRInfoPanelContext::startTimeText() const {
    if (!startTime) return "00:00";
    return platform::formatDate(*startTime, "HH:mm", platform::Zone::Local);
}

std::shared_ptr<KRProgramInfo> KRInfoPanelContext::programInfo() const {
    auto info = std::make_shared<KRProgramInfo>();
    auto element = std::make_shared<KRProgramElement>();
    element->elementType = elementType;
    info->artist = artistName;
    info->title = title;
    element->musicId = contentText(contentDict, "MusicId");
    element->parentProgramName = contentText(contentDict, "parentProgramName");
    if (auto found = contentDict.find("programInfo"); found != contentDict.end()) {
        element->programInfo = found->second;
        // The programme name comes from the "Name" entry of the stored programme info; without
        // "programInfo" it stays as made.
        info->programName = NSDictionaryNotNull::textIfNotNull(found->second, "Name");
    }
    info->element = std::move(element);
    return info;
}

std::string KRInfoPanelContext::description() const {
    return "Context:[" + uidString() + "]";
}
