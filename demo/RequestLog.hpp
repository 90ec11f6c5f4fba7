#pragma once
// Every request the broadcaster received, for tests that check what the client sent and for the
// --verbose log.

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace demo {

struct RecordedRequest {
    std::string method;
    std::string path;                               // decoded
    std::string query;                              // as sent, without '?'
    std::multimap<std::string, std::string> params; // decoded
    std::string userAgent;
    std::string host; // the Host header: which of the servers was asked
};

class RequestLog {
public:
    void record(RecordedRequest request);
    std::vector<RecordedRequest> all() const;
    // "GET /path?query UA=..." with the values of secret parameters hidden.
    static std::string describe(const RecordedRequest& request);

private:
    static constexpr size_t kMaxKept = 10000;
    mutable std::mutex mutex_;
    std::vector<RecordedRequest> requests_;
};

} // namespace demo
