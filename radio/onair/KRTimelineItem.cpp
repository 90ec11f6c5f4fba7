/*
 * Builds one timeline entry from a programme element, and copies an entry through a flat
 * dictionary. configureWithProgramElement fills the texts and a content dictionary that the
 * host-name readers use later. storeToDictionary and configureFromDictionary use the same key
 * names, so a stored entry reads back with the same texts, flags, start time and channel.
 * duplicate is built on that round trip. equals and key use the texts and the start time that
 * these methods set.
 */
#include "radio/onair/KRTimelineItem.hpp"

#include "gfx/Image.hpp"
#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "radio/onair/NSStringNames.hpp"

#include <limits>

using platform::Value;

namespace {

std::string clockText(const std::optional<platform::Moment>& m) {
    // An element without a start time shows "00:00", not an empty clock.
    if (!m) return "00:00";
    return platform::formatDate(*m, "HH:mm", platform::Zone::Local);
}

void putIfPresent(platform::Dictionary& dict, const char* key, const Value& value) {
    // Null values are left out, so readers later see these keys as absent, not as null.
    if (!value.isNull()) dict[key] = value;
}

void putIfNotEmpty(platform::Dictionary& dict, const char* key, const std::string& text) {
    if (!text.empty()) dict[key] = text;
}

std::string textOf(const platform::Dictionary& dict, const char* key) {
    auto found = dict.find(key);
    // A missing key, or a value that is not text, reads as empty text.
    return found == dict.end() ? std::string() : found->second.stringOr();
}

const Value& valueOf(const platform::Dictionary& dict, const char* key) {
    auto found = dict.find(key);
    // A missing key gives the shared null, so callers can use the result as a reference without a
    // check.
    return found == dict.end() ? Value::null() : found->second;
}

} // namespace

// Copies the element's own fields first, because the type tests below read elementType. They do
// not read element.elementType.
void KRTimelineItem::configureWithProgramElement(const KRProgramElement& element) {
    elementType = element.elementType;
    image = element.image;
    startTime = element.startTime;
    onAir = element.playState == KRProgramElement::PlayStateOnAir;
    removeableItem = element.removableItem;
    // The entry is still built: an empty type is handled as a music entry below.
    if (element.elementType.empty()) platform::log("Error");

    platform::Dictionary content;
    putIfPresent(content, "Hosts", element.hosts);
    putIfPresent(content, "hostInfo", element.hostInfo);
    putIfPresent(content, "programInfo", element.programInfo);
    putIfPresent(content, "editorialInfo", element.editorialInfo);
    putIfPresent(content, "socialMediaInfo", element.socialMediaInfo);
    putIfPresent(content, "mediaContent", element.mediaContent);
    putIfPresent(content, "commercialElements", element.commercialElements);
    putIfPresent(content, "sponsor", element.sponsorInfo);

    time = clockText(element.startTime);
    // Music entries, and entries with no type, are identified by artist and title. All other types
    // are identified by programme name, so program stays empty for music.
    if (elementType.empty() || elementType == "Music") {
        title = element.trackName;
        artist = element.artistName;
        putIfNotEmpty(content, "MusicId", element.musicId);
    } else if (elementType == "News") {
        program = element.programName;
        putIfPresent(content, "News", element.newsElements);
        putIfNotEmpty(content, "programName", element.programName);
    } else if (elementType == "Editorial") {
        program = element.programName;
        putIfNotEmpty(content, "parentProgramName", element.parentProgramName);
    } else {
        program = element.programName;
        putIfNotEmpty(content, "programTitle", program);
    }
    // Only a programme that is on air gets a time range. For example, start 08:00 and end 09:00
    // give "08:00 - 09:00". Music keeps the single start clock because its program is empty.
    if (!program.empty() && onAir) time = clockText(element.startTime) + " - " + clockText(element.endTime);

    contentDictionary = std::move(content);
    metadataUrl = element.metadataUrl;
}

std::string KRTimelineItem::key() const {
    // The clock always comes first, and empty texts are skipped. Time "12:00" with only the
    // programme "P" gives "12:00/P/".
    std::string k = time + "/";
    for (const std::string* part : {&artist, &title, &program}) {
        if (!part->empty()) k += *part + "/";
    }
    return k;
}

bool KRTimelineItem::equals(const KRTimelineItem& other) const {
    const bool hasTexts = !title.empty() || !artist.empty() || !program.empty();
    // Reached only when the receiver has neither a start time nor any text.
    if (!startTime && !hasTexts) {
        // With nothing to compare such an entry would equal every other one, and the channel's past
        // elements would refuse every later entry: it equals only another entry without anything.
        return !other.startTime && other.title.empty() && other.artist.empty() && other.program.empty();
    }
    // Each check below runs only for a field the receiver has. A receiver with title "T" and no
    // start time therefore equals any entry titled "T", whatever its time or artist.
    if (startTime && startTime != other.startTime) return false;
    if (!title.empty() && title != other.title) return false;
    if (!artist.empty() && artist != other.artist) return false;
    if (!program.empty() && program != other.program) return false;
    return true;
}

void KRTimelineItem::storeToDictionary(platform::Dictionary& dict) const {
    // The type and the three flags are always written. Texts are written only when non-empty, and
    // configureFromDictionary reads a missing text back as empty.
    dict["elementType"] = elementType;
    dict["onAir"] = onAir;
    dict["playing"] = playing;
    dict["removeable"] = removeableItem;
    putIfNotEmpty(dict, "artist", artist);
    putIfNotEmpty(dict, "title", title);
    putIfNotEmpty(dict, "program", program);
    // Only the full-size address is stored, not the descriptor. duplicate copies the descriptor
    // separately.
    if (image) dict["imageUrl"] = image->fullSizeUrl;
    if (!contentDictionary.empty()) dict["contentDict"] = contentDictionary;
    putIfNotEmpty(dict, "time", time);
    if (startTime) dict["startTime"] = *startTime;
    // The key is written for readers of the dictionary. configureFromDictionary does not read it,
    // because key() is recomputed from the texts.
    dict["key"] = key();
    dict["channelId"] = channelId;
}

void KRTimelineItem::configureFromDictionary(const platform::Dictionary& dict) {
    elementType = textOf(dict, "elementType");
    onAir = valueOf(dict, "onAir").boolOr(false);
    playing = valueOf(dict, "playing").boolOr(false);
    removeableItem = valueOf(dict, "removeable").boolOr(false);
    artist = textOf(dict, "artist");
    title = textOf(dict, "title");
    program = textOf(dict, "program");
    // A missing or non-dictionary "contentDict" gives whatever dictionary() returns for such a
    // value.
    contentDictionary = valueOf(dict, "contentDict").dictionary();
    time = textOf(dict, "time");
    startTime = valueOf(dict, "startTime").asMoment();
    const auto id = valueOf(dict, "channelId").integerOr(0);
    // The stored number is read as a wider integer. A value outside the int32 range becomes 0
    // instead of being truncated.
    channelId =
        (id >= std::numeric_limits<std::int32_t>::min() && id <= std::numeric_limits<std::int32_t>::max())
            ? static_cast<std::int32_t>(id)
            : 0;
    // storeToDictionary writes no "image" key, so fullImage is loaded here only for dictionaries
    // that come from elsewhere. A duplicate has no fullImage or thumbImage.
    if (const platform::Bytes* bytes = valueOf(dict, "image").bytes()) fullImage = gfx::Image::decode(*bytes);
}

std::shared_ptr<KRTimelineItem> KRTimelineItem::duplicate() const {
    platform::Dictionary dict;
    storeToDictionary(dict);
    auto copy = std::make_shared<KRTimelineItem>();
    copy->configureFromDictionary(dict);
    // The dictionary holds only the picture's address; a copy that stands in for this entry on a
    // screen needs what its views read: the picture's descriptor, the web page and the audio. The
    // tile stays the original's.
    copy->image = image;
    // configureFromDictionary does not read these two fields, and storeToDictionary does not write
    // them, so they are set directly. associatedView is not copied.
    copy->metadataUrl = metadataUrl;
    copy->stream = stream;
    return copy;
}

std::string KRTimelineItem::formattedLine1() const {
    // Music shows the artist over the title; other types show the programme, with an empty second
    // line.
    return artist.empty() ? program : artist;
}

std::string KRTimelineItem::formattedLine2() const {
    return title;
}

std::string KRTimelineItem::formattedTitle() const {
    if (!artist.empty()) return artist + "\n" + title;
    return program;
}

std::optional<std::vector<std::string>> KRTimelineItem::hostNames() const {
    // Only these three types return a list; any other type gives nullopt, not an empty list.
    if (elementType != "Editorial" && elementType != "News" && elementType != "Program") {
        platform::logf("Not showing hosts for type %s", elementType.c_str());
        return std::nullopt;
    }
    const Value* hosts = &valueOf(contentDictionary, "Hosts");
    // "Hosts" is preferred. "hostInfo" is used only when the element had no hosts.
    if (hosts->isNull()) hosts = &valueOf(contentDictionary, "hostInfo");
    std::vector<std::string> names;
    for (const Value& host : hosts->array()) {
        std::string name = host["Name"].stringOr();
        // Hosts without a "Name" are skipped, so the list can be empty even when hosts are
        // present.
        if (!name.empty()) names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::string> KRTimelineItem::formattedHostNames() const {
    // An editorial entry shows its parent programme's name instead of hosts, or nothing when that
    // name is empty.
    if (elementType == "Editorial") {
        std::string parent = textOf(contentDictionary, "parentProgramName");
        if (parent.empty()) return std::nullopt;
        return parent;
    }
    const auto names = hostNames();
    if (!names || names->empty()) return std::nullopt;
    if (names->size() == 1) return "Med " + names->front();
    if (names->size() == 2)
        return "Med " + NSStringNames::firstName((*names)[0]) + " og " +
               NSStringNames::firstName((*names)[1]);
    std::string text;
    for (size_t i = 0; i < names->size(); ++i) {
        // Example: "Ann Lie", "Bo Ek" and "Cy Dal" give "Ann" at i=0, ", Bo" at i=1 and " og Cy"
        // at i=2, so the result is "Ann, Bo og Cy".
        if (i > 0) text += i + 1 == names->size() ? " og " : ", ";
        text += NSStringNames::firstName((*names)[i]);
    }
    return text;
}

std::string KRTimelineItem::description() const {
    // The start time is formatted in GMT, while the entry's time field uses local time.
    const std::string start =
        startTime ? platform::formatDate(*startTime, "yyyy-MM-dd HH:mm:ss Z", platform::Zone::GMT) : "(null)";
    return "TL: " + std::string(onAir ? "OnAir" : "     ") + "  [" + start + ": " + artist + "/" + title +
           "/" + program;
}
