/*
 * Writes every delivered hit to the log, one line per hit.
 */
#include "radio/app/AnalyticsSink.hpp"

#include "platform/Log.hpp"

namespace analytics {

void LogHitSink::deliver(const std::vector<Hit>& batch) {
    for (const Hit& hit : batch)
        platform::log("Analytics hit: " + hit.description());
}

} // namespace analytics
