/*
 * Turns an on-air JSON answer into a programme summary and fills a fresh element list held in
 * `elements`. parseMetaData reads the bytes, and parseChannelDict checks the shape and resets the
 * list. summarize then takes the station id and name from the first programme and has the list
 * parse every programme. For the image it prefers the playing element's, then the first
 * programme's images, then its hosts' images in order.
 */
#include "radio/onair/KRMetadataParser.hpp"

#include "platform/Log.hpp"
#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <limits>

using platform::Value;
using N = NSDictionaryNotNull;

bool KRMetadataParser::isOnAirDocument(const Value& document) {
    return document.isArray() && document.at(0).isDictionary();
}

std::shared_ptr<KRProgramInfo> KRMetadataParser::summarize(const Value& programmes, KRProgramElements& list) {
    auto summary = std::make_shared<KRProgramInfo>();
    const Value& first = programmes.at(0);
    const auto stationId = N::valueIfNotNull(first, "StationId").integerOr(0);
    // A station id outside the 32-bit range leaves channelId unset rather than letting it wrap.
    if (stationId >= std::numeric_limits<std::int32_t>::min() &&
        stationId <= std::numeric_limits<std::int32_t>::max())
        summary->channelId = static_cast<std::int32_t>(stationId);
    summary->programName = N::textIfNotNull(first, "Name");

    list.parseProgrammes(programmes);

    if (auto playing = list.playingElement()) {
        summary->artist = playing->artistName;
        summary->title = playing->trackName;
        summary->image = playing->image;
        summary->element = playing;
    }
    if (!summary->image) summary->image = NSDictionaryKRElementImage::imageFromImagesKey(first);
    // Hosts are tried in order only while no image has been found, and each host tried is logged.
    for (const Value& host : N::arrayIfNotNull(first, "Hosts").array()) {
        if (summary->image) break;
        platform::logf("Host = %s", host.toJson().c_str());
        summary->image = NSDictionaryKRElementImage::imageFromImagesKey(host);
    }
    return summary;
}

void KRMetadataParser::logIfNoImage(const KRProgramInfo& summary) {
    if (!summary.image) platform::log("Err: no image for program");
}

KRProgramInfoList KRMetadataParser::parseMetaData(std::string_view bytes) {
    auto document = Value::fromJson(bytes);
    // Unreadable JSON becomes a null Value, which isOnAirDocument rejects, so the answer is an
    // empty summary.
    return {parseChannelDict(document ? *document : Value())};
}

std::shared_ptr<KRProgramInfo> KRMetadataParser::parseChannelDict(const Value& programmes) {
    // This is replaced on every call, so a reused parser holds only the last answer's elements.
    // After a rejected document the list inside stays absent.
    elements = std::make_shared<KRProgramElements>();
    if (!isOnAirDocument(programmes)) {
        platform::log("On-air answer is not a list of programmes; read as empty");
        auto summary = std::make_shared<KRProgramInfo>();
        logIfNoImage(*summary);
        return summary;
    }
    auto summary = summarize(programmes, *elements);
    logIfNoImage(*summary);
    return summary;
}
