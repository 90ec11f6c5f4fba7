#pragma once
// One element of an on-air document: a song, a news item, weather, traffic, an editorial item, a
// commercial, or the programme itself ("Program"). Built on the main thread and not changed once
// finished; list and dictionary fields are null when the document had no value.

#include "platform/Value.hpp"
#include "radio/onair/KRElementImage.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KRProgramElement {
public:
    static constexpr std::int32_t PlayStateDropped = 1;
    static constexpr std::int32_t PlayStateOnAir = 2;
    static constexpr std::int32_t PlayStatePlayed = 3;

    std::string elementType;
    std::int32_t playState = 0;
    std::string parentProgramName;
    std::string artistName;
    std::string trackName;
    std::string programName;
    std::shared_ptr<KRElementImage> image;
    std::string musicId;
    std::string metadataUrl;
    std::optional<platform::Moment> startTime;
    std::optional<platform::Moment> endTime;
    platform::Value newsElements;       // array
    platform::Value hosts;              // array of host objects
    platform::Value hostInfo;           // array of host objects
    platform::Value programInfo;        // dictionary
    platform::Value socialMediaInfo;    // array
    platform::Value mediaContent;       // array
    platform::Value editorialInfo;      // dictionary
    platform::Value commercialElements; // array
    platform::Value sponsorInfo;        // dictionary
    bool removableItem = false;

    // Fills the element from an element object and the programme object it belongs to.
    void parseElementDictionary(const platform::Value& element, const platform::Value& program);
    // The same with the programme's programme-info dictionary made once for all its elements.
    void parseElementDictionary(const platform::Value& element, const platform::Value& program,
                                const platform::Value& programInfoOfProgram);
    std::string description() const;
    const platform::Value& firstHost() const;

    // Reads the date texts of the service documents (several historical formats, all in GMT).
    static std::optional<platform::Moment> momentFromText(std::string_view text);
    // The moment of a date text under key; absent for a missing key, another kind or an unknown format.
    static std::optional<platform::Moment> momentForKey(const platform::Value& dict, std::string_view key);

    // The per-channel properties that the catalogue stored for a station id (the channel property
    // store lives with the catalogue, which builds on this model, so it plugs itself in here).
    using ChannelPropertiesLookup =
        std::function<std::optional<platform::Dictionary>(std::int32_t channelId)>;
    static void setChannelPropertiesLookup(ChannelPropertiesLookup lookup);

private:
    void parseByType(const platform::Value& element, const platform::Value& program);
    void setBuiltInImage(std::string_view resource, std::string_view cover);
};
