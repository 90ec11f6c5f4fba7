/*
 * Fills a KRProgramElement from an element object and the programme object it belongs to.
 * parseElementDictionary reads the fields common to every type. It also turns an on-air element
 * whose stop time has passed into a played one, then hands off to parseByType. parseByType fills
 * names and images per element type. Weather and traffic without artwork get built-in images, and
 * commercials get a station image through the lookup installed by setChannelPropertiesLookup. Date
 * texts go through momentFromText, which tries the numeric reader before the pattern list.
 */
#include "radio/onair/KRProgramElement.hpp"

#include "platform/Dates.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "radio/onair/KRDateText.hpp"
#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <limits>
#include <mutex>

using platform::Value;
using N = NSDictionaryNotNull;

namespace {

// Sizes given to images built here, since these images are not read from the document.
constexpr KRImageSize BuiltInThumbnailSize{130, 130};
constexpr KRImageSize CommercialImageSize{231, 130};

std::mutex& lookupMutex() {
    static std::mutex m;
    return m;
}

// Read or written only while lookupMutex is held, and empty until a lookup is installed.
KRProgramElement::ChannelPropertiesLookup& lookupSlot() {
    static KRProgramElement::ChannelPropertiesLookup lookup;
    return lookup;
}

std::int32_t playStateOf(const Value& element) {
    const auto state = N::valueIfNotNull(element, "PlayState").integerOr(0);
    // An out-of-range state becomes 0, which matches none of the PlayState constants.
    if (state < std::numeric_limits<std::int32_t>::min() || state > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(state);
}

std::string momentText(const std::optional<platform::Moment>& m) {
    return m ? platform::formatDate(*m, "yyyy-MM-dd HH:mm:ss Z", platform::Zone::GMT) : "(null)";
}

// Looked up once: the folder does not move while the program runs, and finding it reads the file system.
const std::string& resourcesFolder() {
    static const std::string folder = platform::Folders::resources();
    return folder;
}

std::string orNull(const std::string& s) {
    return s.empty() ? "(null)" : s;
}

} // namespace

std::optional<platform::Moment> KRProgramElement::momentFromText(std::string_view text) {
    // Nearly every text is numeric; ICU costs tens of microseconds a text, several times a JSON parse.
    if (auto numeric = KRDateText::readNumeric(text)) return numeric;
    // Texts the numeric reader rejects, such as those with weekday or month names, fall back to
    // this pattern list, read in GMT.
    return platform::parseDate(text,
                               {"yyyy-MM-dd HH:mm:ss ZZZ", "yyyy-MM-dd HH:mm:ss Z", "yyyy-MM-dd HH:mm:ss",
                                "yyyy-MM-dd'T'HH:mm:ss'Z'", "eee MMM dd HH:mm:ss ZZZZ yyyy",
                                "eee, dd MMM yyyy HH:mm:ss ZZZZ", "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"},
                               platform::Zone::GMT);
}

std::optional<platform::Moment> KRProgramElement::momentForKey(const Value& dict, std::string_view key) {
    const Value& v = N::valueIfNotNull(dict, key);
    // A non-text value, such as a number, gives no moment rather than a converted one.
    if (!v.isString()) return std::nullopt;
    return momentFromText(*v.asString());
}

void KRProgramElement::setChannelPropertiesLookup(ChannelPropertiesLookup lookup) {
    std::lock_guard lock(lookupMutex());
    lookupSlot() = std::move(lookup);
}

void KRProgramElement::parseElementDictionary(const Value& element, const Value& program) {
    parseElementDictionary(element, program,
                           Value(NSDictionaryKRElementImage::programInfoDictionary(program)));
}

void KRProgramElement::parseElementDictionary(const Value& element, const Value& program,
                                              const Value& programInfoOfProgram) {
    elementType = N::textIfNotNull(element, "Type");
    playState = playStateOf(element);
    musicId = N::textIfNotNull(element, "MusicId");
    const Value& settings = N::dictionaryIfNotNull(element, "AppSettings");
    // Without an AppSettings dictionary, metadataUrl is left untouched.
    if (!settings.isNull()) metadataUrl = N::textIfNotNull(settings, "ContentURL");

    startTime = momentForKey(element, "StartTime");
    endTime = momentForKey(element, "StopTime");
    // The state is fixed at parse time against the run loop's clock. For example, a stop time of
    // 12:03 with now at 12:05 makes the element played, and it changes only on a later parse.
    if (playState == PlayStateOnAir && endTime && endTime->seconds < platform::RunLoop::main().now())
        playState = PlayStatePlayed;

    hosts = N::arrayIfNotNull(element, "Hosts");
    // The element's own hosts win; the programme's hosts are used only when the element has no
    // Hosts array.
    if (hosts.isNull()) hosts = N::arrayIfNotNull(program, "Hosts");
    programInfo = programInfoOfProgram;
    socialMediaInfo = N::arrayIfNotNull(element, "SocialMediaList");
    mediaContent = N::arrayIfNotNull(element, "Distributions");
    const Value& sponsors = N::arrayIfNotNull(element, "Sponsors");
    // Only the first sponsor is kept, and only when it is an object.
    if (sponsors.at(0).isDictionary()) sponsorInfo = sponsors.at(0);

    parseByType(element, program);
}

void KRProgramElement::parseByType(const Value& element, const Value& program) {
    // An element with no Type is read as music.
    if (elementType.empty() || elementType == "Music") {
        image = NSDictionaryKRElementImage::imageFromImagesKey(element);
        artistName = N::textIfNotNull(N::dictionaryIfNotNull(element, "Artist"), "Name");
        trackName = N::textIfNotNull(element, "TrackTitle");
    } else if (elementType == "News") {
        programName = N::textIfNotNull(element, "Title");
        // Hosts of the element itself only: a news item shows its reader, not the programme's hosts.
        for (const Value& host : N::arrayIfNotNull(element, "Hosts").array()) {
            if (image) break;
            // Only 16:9 images of the element's own hosts count, and the first host that has one
            // wins.
            image = NSDictionaryKRElementImage::imageFromImagesKeyWithAspect(host, "16:9");
        }
        platform::Array news;
        for (const Value& entry : N::arrayIfNotNull(element, "Elements").array()) {
            // News entries without a link are left out.
            if (!N::textIfNotNull(entry, "Link").empty()) news.push_back(entry);
        }
        newsElements = std::move(news);
    } else if (elementType == "Weather" || elementType == "Traffic") {
        programName = N::textIfNotNull(element, "Title");
        image = NSDictionaryKRElementImage::imageFromImagesKey(element);
        if (!image && elementType == "Weather") setBuiltInImage("WeatherThumbnail", "Weather.jpg");
        if (!image && elementType == "Traffic") setBuiltInImage("TrafficThumbnail", "Traffic.jpg");
    } else if (elementType == "Editorial" || elementType == "Event") {
        // Event is renamed to Editorial, so later code sees a single type for both.
        elementType = "Editorial";
        programName = N::textIfNotNull(element, "Title");
        image = NSDictionaryKRElementImage::imageFromImagesKey(element);
        parentProgramName = N::textIfNotNull(program, "Name");
        editorialInfo = NSDictionaryKRElementImage::editorialInfoDictionary(element);
        hostInfo = N::arrayIfNotNull(program, "Hosts");
    } else if (elementType == "Commercial") {
        programName = N::textIfNotNull(element, "Title");
        // A commercial always gets an image object, even when no address is found, so checks for a
        // missing image, such as entryFor's, pass.
        image = std::make_shared<KRElementImage>();
        ChannelPropertiesLookup lookup;
        {
            std::lock_guard lock(lookupMutex());
            // The lookup is copied under the lock and called outside it, the same pattern as the
            // thumbnail loader.
            lookup = lookupSlot();
        }
        const auto stationId = N::valueIfNotNull(program, "StationId").integerOr(0);
        if (lookup && stationId >= std::numeric_limits<std::int32_t>::min() &&
            stationId <= std::numeric_limits<std::int32_t>::max()) {
            // When the lookup has no properties for the station, fullSizeUrl stays empty.
            if (auto properties = lookup(static_cast<std::int32_t>(stationId)))
                image->fullSizeUrl = N::textIfNotNull(Value(std::move(*properties)), "commercialImageUrl");
        }
        image->fullSizeSize = CommercialImageSize;
        commercialElements = N::arrayIfNotNull(element, "Elements");
    } else {
        platform::logf("Unhandled element: %s", elementType.c_str());
    }
}

void KRProgramElement::setBuiltInImage(std::string_view resource, std::string_view cover) {
    const std::string file = std::string(resource) + ".jpg";
    image = std::make_shared<KRElementImage>();
    image->fullSizeUrl = "file://" + platform::joinPath(resourcesFolder(), file);
    image->coverImageName = std::string(cover);
    image->fullSizeSize = BuiltInThumbnailSize;
    image->fixedImage = file;
}

std::string KRProgramElement::description() const {
    return orNull(elementType) + " [" + std::to_string(playState) + "] = " + orNull(artistName) + " / " +
           orNull(trackName) + "  [" + momentText(startTime) + " - " + momentText(endTime) + "]";
}

const Value& KRProgramElement::firstHost() const {
    // Reads the hosts chosen during parsing, where element hosts come before programme hosts.
    return hosts.at(0);
}
