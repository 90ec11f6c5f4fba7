/*
 * Builds timelines of played and on-air elements for a channel. requestTimelineForChannelID reads
 * the element list the metadata manager already holds and answers at once.
 * requestPastElementsForChannelID asks the service for past elements through the shared HTTP
 * client. In the response callback it parses the body with KRMetadataParser. Both paths filter
 * through entryFor, so an element enters a timeline only if it has played or is playing and ends
 * up with an image.
 */
#include "radio/onair/KROnAirTimelineParser.hpp"

#include "net/HttpClient.hpp"
#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "platform/Url.hpp"
#include "radio/onair/KRMetadataParser.hpp"
#include "radio/onair/QDMetadataManager.hpp"
#include "radio/onair/QDMetadataRequest.hpp"

#include <algorithm>

namespace {

// An entry for a played or playing element that has an image descriptor; null otherwise.
std::shared_ptr<KRTimelineItem> entryFor(const KRProgramElement& element, std::int32_t channelId) {
    // Elements of state 0 or dropped, or of any unknown state, give no entry.
    if (element.playState != KRProgramElement::PlayStateOnAir &&
        element.playState != KRProgramElement::PlayStatePlayed)
        return nullptr;
    auto item = std::make_shared<KRTimelineItem>();
    item->configureWithProgramElement(element);
    item->channelId = channelId;
    // This is checked after configuration, so an item whose image is still empty once configured
    // is not returned.
    if (!item->image) return nullptr;
    return item;
}

} // namespace

void KROnAirTimelineParser::requestTimelineForChannelID(std::int32_t channelId,
                                                        const TimelineBlock& completion) const {
    auto timeline = std::make_shared<KRTimeline>();
    // With no list for the channel, or a list that is absent, the timeline stays empty but is
    // still passed to completion.
    if (auto list = QDMetadataManager::sharedManager()->elementsForChannel(channelId);
        list && list->elements) {
        for (const auto& element : *list->elements) {
            if (auto item = entryFor(*element, channelId)) timeline->items.push_back(std::move(item));
        }
    }
    // Called on the caller's thread before this method returns.
    if (completion) completion(timeline);
}

void KROnAirTimelineParser::requestPastElementsForChannelID(std::int32_t channelId,
                                                            std::optional<platform::Moment> fromTime,
                                                            TimelineBlock completion) const {
    // Without fromTime, the main run loop's current time is the starting point.
    const platform::Moment from = fromTime ? *fromTime : platform::Moment{platform::RunLoop::main().now()};
    // The service is sent a moment PastElementsLookAheadMinutes past the start, in GMT. For
    // example, from 12:00:00 GMT the text carries 12:20:00 +0000.
    const std::string d = platform::formatDate(platform::addMinutes(from, PastElementsLookAheadMinutes),
                                               "yyyy-MM-dd HH:mm:ss Z", platform::Zone::GMT);
    auto request = QDMetadataRequest::serviceRequest({{"method", "PastElements"},
                                                      {"stationId", channelId},
                                                      {"detailLevel", "Extended"},
                                                      {"imageWidth", "640"},
                                                      {"items", 8},
                                                      {"d", d}});
    platform::logf("Requesting past elements from %s", d.c_str());
    auto& client = net::HttpClient::shared();
    // The address is taken before the request is moved into get, so the callback can log it.
    const std::string address = client.addressFor(request);
    client.get(std::move(request),
               [channelId, address, completion = std::move(completion)](const net::HttpResponse& response) {
                   // A failure answers with no timeline, so that the caller's spinner stops; nothing
                   // is rescheduled: the screens ask again on the listener's next pull.
                   if (!response.ok()) {
                       platform::log("Metadata operation failed. Rescheduling");
                       if (completion) completion(nullptr);
                       return;
                   }
                   if (!response.hasData()) { // the client has logged the status
                       if (completion) completion(nullptr);
                       return;
                   }
                   platform::logf("PasElements url = %s", platform::loggableAddress(address).c_str());
                   KRMetadataParser parser;
                   // The returned summary is unused; only the element list the parser fills is
                   // read.
                   parser.parseMetaData(response.body);
                   auto timeline = std::make_shared<KRTimeline>();
                   // An unreadable body leaves the list absent, which gives an empty timeline
                   // rather than a null one.
                   if (parser.elements && parser.elements->elements) {
                       for (const auto& element : *parser.elements->elements) {
                           if (auto item = entryFor(*element, channelId))
                               timeline->items.push_back(std::move(item));
                       }
                   }
                   // Front insertion of each entry in list order leaves them reversed.
                   std::reverse(timeline->items.begin(), timeline->items.end());
                   if (completion) completion(timeline);
               });
}
