#pragma once
// Polls one channel's on-air document and reschedules itself from what is playing. Main thread
// only: fetch completions and timers run there.

#include "platform/RunLoop.hpp"
#include "radio/onair/KRProgramElements.hpp"
#include "radio/onair/KRProgramInfo.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace net {
struct HttpRequest;
struct HttpResponse;
} // namespace net

class QDMetadataRequest : public std::enable_shared_from_this<QDMetadataRequest> {
public:
    using MetadataBlock = std::function<void(const KRProgramInfoList&)>;

    // Bounds of every wait between two fetches, and the waits the answers choose.
    static constexpr double MinimumInterval = 30;
    static constexpr double MaximumInterval = 180;
    static constexpr int NothingPlayingInterval = 60;
    static constexpr int NoDataInterval = 60;
    static constexpr int FailureInterval = 30;
    static constexpr int AfterEndMargin = 5;

    explicit QDMetadataRequest(std::int32_t channelId);

    std::int32_t channelId() const { return channelId_; }
    void setMetadataAvailable(MetadataBlock block);
    MetadataBlock metadataAvailable() const;
    // The element list of the latest readable answer; null before one.
    std::shared_ptr<KRProgramElements> elements() const { return elements_; }
    int nextUpdateInterval() const { return nextUpdateInterval_; }
    const platform::TimerHandle& updateTimer() const { return updateTimer_; }

    void beginRequests();
    void updateMetadata();
    void loadMetadata();
    KRProgramInfoList parseMetaData(std::string_view bytes);
    std::shared_ptr<KRProgramInfo> parseChannelDict(const platform::Value& programmes);
    void scheduleMetaDataUpdateIn(double seconds);
    // Stops the pending timer; an answer still on its way no longer schedules the request.
    void endRequests();

    // A GET of the broadcaster's metadata service with these query parameters, never from a cache.
    static net::HttpRequest serviceRequest(platform::Dictionary parameters);

private:
    void handleAnswer(const net::HttpResponse& response, unsigned generation);

    std::int32_t channelId_;
    mutable std::mutex blockMutex_;
    MetadataBlock metadataAvailable_;
    std::shared_ptr<KRProgramElements> elements_;
    platform::TimerHandle updateTimer_;
    int nextUpdateInterval_ = 0;
    unsigned generation_ = 0; // advanced by endRequests(); fetches of an older one do not reschedule
};
