/*
 * Keeps a bounded, thread-shared list of recorded requests and formats them as single log lines.
 * record and all take the same mutex, so they can be called from any server thread, and all
 * returns a copy that later records do not change. describe needs no state and hides the values of
 * secret query keys.
 */
#include "demo/RequestLog.hpp"

#include <algorithm>
#include <cctype>

namespace demo {

namespace {

// Keys match exactly, ignoring case: "PassWord" matches, "userpass" does not.
bool isSecretKey(std::string_view key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "apikey" || lower == "password" || lower == "pass";
}

std::string maskedQuery(std::string_view query) {
    std::string out;
    size_t start = 0;
    // Using "<=" makes a trailing '&' produce one empty pair. Each pair is copied unchanged unless
    // its key is secret, so "apiKey=abc&x=1" becomes "apiKey=***&x=1".
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view pair = query.substr(start, end - start);
        size_t eq = pair.find('=');
        if (!out.empty()) out += '&';
        if (eq != std::string_view::npos && isSecretKey(pair.substr(0, eq)))
            out += std::string(pair.substr(0, eq)) + "=***";
        else
            out += pair;
        start = end + 1;
    }
    return out;
}

} // namespace

void RequestLog::record(RecordedRequest request) {
    std::lock_guard lock(mutex_);
    // Once the list is full, the oldest half is dropped in one step, so the size swings between
    // 5001 and kMaxKept rather than shifting the list on every record.
    if (requests_.size() >= kMaxKept) requests_.erase(requests_.begin(), requests_.begin() + kMaxKept / 2);
    requests_.push_back(std::move(request));
}

std::vector<RecordedRequest> RequestLog::all() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string RequestLog::describe(const RecordedRequest& r) {
    std::string line = r.method + " " + r.path;
    if (!r.query.empty()) line += "?" + maskedQuery(r.query);
    return line + " UA=\"" + r.userAgent + "\"";
}

} // namespace demo
