#pragma once
// What the broadcaster's ad, attribution and analytics peers have received, for the demo's closing
// line and the tests.

#include <atomic>
#include <cstdint>
#include <string>

namespace demo {

struct Counters {
    std::atomic<std::uint64_t> adRequests{0};
    std::atomic<std::uint64_t> adImpressions{0};
    std::atomic<std::uint64_t> adClicks{0};
    std::atomic<std::uint64_t> pings{0};
    std::atomic<std::uint64_t> analyticsBatches{0};
    std::atomic<std::uint64_t> analyticsHits{0};

    // "ads: R requested, I shown, C clicked; pings: P; analytics: H hits in B batches"
    std::string summary() const;
};

} // namespace demo
