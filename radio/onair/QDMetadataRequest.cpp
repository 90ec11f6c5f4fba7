/*
 * Polls the on-air service for one channel. loadMetadata sends the request and handleAnswer
 * receives the answer through a weak pointer. handleAnswer parses the answer, passes the summary
 * to the stored callback and schedules the next load on the main run loop. generation_ ties each
 * answer to the polling run that sent it. endRequests cancels the timer and moves to a new
 * generation, so answers still in flight are delivered but do not start another timer.
 */
#include "radio/onair/QDMetadataRequest.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/Url.hpp"
#include "platform/WeakCall.hpp"
#include "radio/onair/KRMetadataParser.hpp"
#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <algorithm>

using platform::Value;
using N = NSDictionaryNotNull;

namespace {

constexpr std::string_view MetadataPath = "/services/MetaContent.ashx";

} // namespace

QDMetadataRequest::QDMetadataRequest(std::int32_t channelId)
    : channelId_(channelId) {}

void QDMetadataRequest::setMetadataAvailable(MetadataBlock block) {
    std::lock_guard lock(blockMutex_);
    // The callback is guarded by a mutex because it can be set and read from different calls.
    metadataAvailable_ = std::move(block);
}

QDMetadataRequest::MetadataBlock QDMetadataRequest::metadataAvailable() const {
    std::lock_guard lock(blockMutex_);
    // A copy is returned, so the callback runs outside the lock and the listener can replace it
    // while it runs.
    return metadataAvailable_;
}

void QDMetadataRequest::beginRequests() {
    loadMetadata();
}

// This is the timer's target; it loads the same way a direct start does.
void QDMetadataRequest::updateMetadata() {
    loadMetadata();
}

net::HttpRequest QDMetadataRequest::serviceRequest(platform::Dictionary parameters) {
    net::HttpRequest request;
    request.url =
        platform::resolveUrl(platform::Settings::shared().get(platform::setting::WebHost), MetadataPath);
    request.parameters = std::move(parameters);
    // The cache is bypassed so every poll sees the current programme.
    request.cachePolicy = net::CachePolicy::ReloadIgnoringCache;
    return request;
}

void QDMetadataRequest::loadMetadata() {
    auto request = serviceRequest({{"method", "OnairInformation"},
                                   {"stationId", channelId_},
                                   {"detailLevel", "Extended"},
                                   {"imageWidth", "640"},
                                   {"items", 10}});
    // Captured when the request is sent. If endRequests runs before the answer, the answer's
    // generation no longer matches.
    const unsigned generation = generation_;
    std::weak_ptr<QDMetadataRequest> weak = weak_from_this();
    net::HttpClient::shared().get(std::move(request), [weak, generation](const net::HttpResponse& response) {
        // An answer for a request that no longer exists is dropped.
        if (auto self = weak.lock()) self->handleAnswer(response, generation);
    });
}

void QDMetadataRequest::handleAnswer(const net::HttpResponse& response, unsigned generation) {
    // Failure delay by default. No data waits NoDataInterval. A readable answer waits whatever the
    // parsers left in nextUpdateInterval_.
    int interval = FailureInterval;
    if (!response.ok()) {
        platform::logf("Metadata operation failed. Rescheduling (channel %d: %s)",
                       static_cast<int>(channelId_), response.error.c_str());
    } else if (!response.hasData()) {
        // The client has logged the status; an answer without data waits a minute.
        interval = NoDataInterval;
    } else {
        nextUpdateInterval_ = static_cast<int>(MaximumInterval);
        const KRProgramInfoList infos = parseMetaData(response.body);
        if (auto block = metadataAvailable()) block(infos);
        interval = nextUpdateInterval_;
    }
    // Checked after the delivery too: the listener may have ended the requests meanwhile.
    if (generation != generation_) {
        platform::logf("On-air answer for channel %d came after its polling stopped; not rescheduled",
                       static_cast<int>(channelId_));
        return;
    }
    // Every answer that reaches this point replaces the single timer, so polling continues after
    // failures too.
    scheduleMetaDataUpdateIn(interval);
}

KRProgramInfoList QDMetadataRequest::parseMetaData(std::string_view bytes) {
    // Reset on every answer, so a delay from an earlier answer never carries over.
    nextUpdateInterval_ = static_cast<int>(MaximumInterval);
    const auto document = Value::fromJson(bytes);
    if (!document || !KRMetadataParser::isOnAirDocument(*document)) {
        // Keeps the last readable element list: a broken answer must not empty the channel's timeline.
        // It is still delivered, as a summary of no channel: that delivery is what starts the other
        // channels after channel 14's first answer.
        platform::logf("On-air answer for channel %d is not a list of programmes; keeping the last one",
                       static_cast<int>(channelId_));
        nextUpdateInterval_ = NoDataInterval;
        auto summary = std::make_shared<KRProgramInfo>();
        // The empty summary has channel id 0 and no element.
        KRMetadataParser::logIfNoImage(*summary);
        return {summary};
    }
    return {parseChannelDict(*document)};
}

std::shared_ptr<KRProgramInfo> QDMetadataRequest::parseChannelDict(const Value& programmes) {
    if (!KRMetadataParser::isOnAirDocument(programmes)) return nullptr;
    auto list = std::make_shared<KRProgramElements>();
    // The list is filled by summarize and then replaces the stored list as a whole, so elements()
    // never returns a half-filled list.
    auto summary = KRMetadataParser::summarize(programmes, *list);
    elements_ = list;

    const std::shared_ptr<KRProgramElement> playing = summary->element;
    if (playing && playing->endTime) {
        // Poll again just after the playing element ends: the time until its end, capped at ten
        // maximum intervals, plus AfterEndMargin. scheduleMetaDataUpdateIn still clamps the result
        // to MaximumInterval.
        const double untilEnd = playing->endTime->seconds - platform::RunLoop::main().now();
        if (untilEnd > 0)
            nextUpdateInterval_ = static_cast<int>(std::min(untilEnd, MaximumInterval * 10) + AfterEndMargin);
    }

    // The programme entry is built from the first programme of the answer.
    const Value& first = programmes.at(0);
    auto programme = std::make_shared<KRProgramElement>();
    programme->elementType = "Program";
    programme->image = summary->image;
    programme->programName = summary->programName;
    programme->programInfo = NSDictionaryKRElementImage::programInfoDictionary(first);
    programme->removableItem = true;
    programme->startTime = KRProgramElement::momentForKey(first, "StartDateTime");
    programme->endTime = KRProgramElement::momentForKey(first, "EndDateTime");
    programme->metadataUrl = N::textIfNotNull(N::dictionaryIfNotNull(first, "AppSettings"), "ContentURL");
    programme->playState = KRProgramElement::PlayStateOnAir;
    programme->hostInfo = N::arrayIfNotNull(first, "Hosts");
    const Value& sponsors = N::arrayIfNotNull(first, "Sponsors");
    // Only the first sponsor is kept, and only when it is an object.
    if (sponsors.at(0).isDictionary()) programme->sponsorInfo = sponsors.at(0);

    const size_t count = list->elements ? list->elements->size() : 0;
    if (playing) {
        // With something playing, the programme gets its own image from the first programme's
        // "Images". The summary keeps the playing element's image.
        programme->image = NSDictionaryKRElementImage::imageFromImagesKey(first);
        // Placed just before the last element of the list.
        list->insertElement(count - 1, programme);
    } else {
        list->insertElement(count, programme);
        // With nothing playing, the programme is appended, stands in as the playing element and is
        // polled at NothingPlayingInterval.
        summary->element = programme;
        nextUpdateInterval_ = NothingPlayingInterval;
    }
    KRMetadataParser::logIfNoImage(*summary);
    return summary;
}

void QDMetadataRequest::scheduleMetaDataUpdateIn(double seconds) {
    // The previous timer is cancelled first, so a request never has more than one pending poll.
    updateTimer_.cancel();
    updateTimer_ = {};
    // Every delay is kept between MinimumInterval and MaximumInterval, whatever the parsers
    // computed.
    seconds = std::clamp(seconds, MinimumInterval, MaximumInterval);
    std::weak_ptr<QDMetadataRequest> weak = weak_from_this();
    // The timer holds only a weak pointer, so it does not keep the request alive.
    updateTimer_ = platform::RunLoop::main().after(
        seconds, platform::weakCall(weak, &QDMetadataRequest::updateMetadata));
}

void QDMetadataRequest::endRequests() {
    updateTimer_.cancel();
    updateTimer_ = {};
    // The HTTP call already in flight is not cancelled. Its answer is still delivered, but the
    // changed generation stops it from rescheduling.
    ++generation_;
}
