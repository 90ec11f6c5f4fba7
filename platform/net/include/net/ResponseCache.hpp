#pragma once
// Disk cache of complete 200 answers, used by requests whose policy is ReturnCacheDataElseLoad
// (artwork). A stored response is used whatever its age. The folder is bounded in size: the least
// recently used entries go first. Thread-safe.

#include "net/HttpResponse.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace net {

class ResponseCache {
public:
    static constexpr std::uint64_t DefaultMaxBytes = 50ull << 20;

    explicit ResponseCache(std::string folder, std::uint64_t maxBytes = DefaultMaxBytes);

    // The cache in Folders::caches()/"http-cache"; follows a change of the app's folders.
    static std::shared_ptr<ResponseCache> shared();
    // Tests: installs a replacement; nullptr returns to the default.
    static void setShared(std::shared_ptr<ResponseCache> cache);

    std::optional<HttpResponse> lookup(const std::string& address);
    // Stores only a complete 200 answer small enough for the bound. True when stored.
    bool store(const std::string& address, const HttpResponse& response);
    // Forgets the stored answer of an address (one its user found unusable, so that the next
    // request loads it again).
    void remove(const std::string& address);
    void removeAll();

    std::uint64_t totalBytes();
    const std::string& folder() const { return folder_; }

private:
    std::string pathFor(const std::string& address) const;
    void scanIfNeeded();
    void evictOver(std::uint64_t limit);
    void removeFile(const std::string& path, std::uint64_t size); // with mutex_ held

    std::mutex mutex_;
    std::string folder_;
    std::uint64_t maxBytes_;
    std::optional<std::uint64_t> totalBytes_; // known after the first scan of the folder
};

} // namespace net
