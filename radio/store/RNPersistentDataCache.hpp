#pragma once
// The process-wide persistent key-value store of byte blocks: one SQLite file in the caches folder,
// one table. Each row keeps the moment it was first stored and an optional expiry. A store that
// cannot be opened behaves as empty (reads answer nothing, writes log 0). Calls are serialised, so
// any thread may use it.

#include "platform/Value.hpp"
#include "radio/store/SqliteConnection.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class RNPersistentDataCache {
public:
    // Shared instances on "rnpersistentdatacache.sqlite" and "iconcache.sqlite", opened on first use.
    static std::shared_ptr<RNPersistentDataCache> sharedCache();
    static std::shared_ptr<RNPersistentDataCache> sharedIconCache();
    // Tests: install a replacement, or nullptr to have the next sharedCache() open the file anew.
    static void setSharedCache(std::shared_ptr<RNPersistentDataCache> cache);
    static void setSharedIconCache(std::shared_ptr<RNPersistentDataCache> cache);

    static constexpr std::string_view FileName = "rnpersistentdatacache.sqlite";
    static constexpr std::string_view IconCacheFileName = "iconcache.sqlite";

    // Opens fileName in the caches folder and creates the table when missing. False (logged) when
    // the database cannot be used; the store then acts empty.
    bool openWithFileName(std::string_view fileName);
    void close();

    bool hasDataForKey(std::string_view key);
    // Stores without touching the expiry of an existing row.
    void cacheData(const platform::Bytes& data, std::string_view key);
    // Stores and sets the expiry; an existing row keeps its creation moment.
    void cacheData(const platform::Bytes& data, std::string_view key, platform::Moment expiry);
    // The stored bytes whatever their expiry.
    std::optional<platform::Bytes> dataForKey(std::string_view key);
    // The stored bytes only while the expiry lies strictly in the future.
    std::optional<platform::Bytes> dataForKeyIfNotExpired(std::string_view key);
    std::optional<platform::Moment> creationDateForKey(std::string_view key);
    // True only for a row whose expiry is set and strictly in the past.
    bool dataHasExpired(std::string_view key);
    void cleanExpiredEntries();

private:
    bool hasDataForKeyLocked(std::string_view key);
    std::mutex mutex_;
    SqliteConnection db_;
};
