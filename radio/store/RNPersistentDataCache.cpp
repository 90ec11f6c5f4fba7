/*
 * Runs the cache over one SqliteConnection per instance. Each public method holds the instance
 * mutex for its whole query, so the connection is never used by two threads at once. Two
 * process-wide instances live in static slots under one shared mutex; each is made and opened on
 * first request, and tests may replace either. Writes choose an update or an insert by first
 * checking the key under the same lock.
 */
#include "radio/store/RNPersistentDataCache.hpp"

#include "platform/Dates.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

#include <string>

namespace {

// The key is the primary key, so each key has at most one row; expiry and creation hold seconds
// from the clock below.
constexpr std::string_view CreateTable =
    "create table cache(key text primary key, data blob, expiry date, creation date)";

// One mutex serves both slots, so creating one shared instance briefly blocks access to the other.
std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<RNPersistentDataCache>& sharedSlot() {
    static std::shared_ptr<RNPersistentDataCache> cache;
    return cache;
}
std::shared_ptr<RNPersistentDataCache>& sharedIconSlot() {
    static std::shared_ptr<RNPersistentDataCache> cache;
    return cache;
}

std::shared_ptr<RNPersistentDataCache> sharedOn(std::shared_ptr<RNPersistentDataCache>& slot,
                                                std::string_view file) {
    // Held across the open as well, so two threads asking at once get the same instance and the
    // file is opened once.
    std::lock_guard lock(sharedMutex());
    if (!slot) {
        slot = std::make_shared<RNPersistentDataCache>();
        // The result is not checked: an instance whose open failed is still kept and handed out,
        // and it acts empty.
        slot->openWithFileName(file);
    }
    return slot;
}

// Every creation time and every expiry comparison in this file uses this clock, so stored expiries
// must be in the same seconds.
double nowSeconds() {
    return platform::RunLoop::main().now();
}

std::string momentText(const std::optional<platform::Moment>& moment) {
    return moment ? platform::formatDate(*moment, "yyyy-MM-dd HH:mm:ss Z", platform::Zone::GMT) : "(null)";
}

} // namespace

std::shared_ptr<RNPersistentDataCache> RNPersistentDataCache::sharedCache() {
    return sharedOn(sharedSlot(), FileName);
}

std::shared_ptr<RNPersistentDataCache> RNPersistentDataCache::sharedIconCache() {
    return sharedOn(sharedIconSlot(), IconCacheFileName);
}

void RNPersistentDataCache::setSharedCache(std::shared_ptr<RNPersistentDataCache> cache) {
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(cache);
}

void RNPersistentDataCache::setSharedIconCache(std::shared_ptr<RNPersistentDataCache> cache) {
    std::lock_guard lock(sharedMutex());
    sharedIconSlot() = std::move(cache);
}

bool RNPersistentDataCache::openWithFileName(std::string_view fileName) {
    std::lock_guard lock(mutex_);
    const std::string path = platform::joinPath(platform::Folders::caches(), fileName);
    platform::logf("PersistentCachePath = %s", path.c_str());
    if (!db_.open(path)) return false;
    const auto table = db_.firstRow("select name from sqlite_master where type = 'table' and name = ?",
                                    {std::string_view("cache")});
    if (table) return true;
    // No row: either the table is missing, or the file is not a database at all.
    if (!db_.execute(CreateTable)) {
        platform::logf("PersistentCache: cannot use %s; working without a persistent cache", path.c_str());
        db_.close();
        return false;
    }
    return true;
}

void RNPersistentDataCache::close() {
    std::lock_guard lock(mutex_);
    db_.close();
}

bool RNPersistentDataCache::hasDataForKeyLocked(std::string_view key) {
    // Selecting the creation column only shows that a row exists; a row whose creation is NULL
    // still counts, since firstRow returns it with the column marked null.
    return db_.firstRow("select creation from cache WHERE key = ?", {key}).has_value();
}

bool RNPersistentDataCache::hasDataForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    return hasDataForKeyLocked(key);
}

void RNPersistentDataCache::cacheData(const platform::Bytes& data, std::string_view key) {
    std::lock_guard lock(mutex_);
    // The check and the write run under one lock, so no other call on this instance can insert the
    // key between them.
    if (hasDataForKeyLocked(key)) {
        const bool ok = db_.execute("update cache SET data = ? WHERE key = ?", {&data, key});
        platform::logf("DBUpdate = %d", ok ? 1 : 0);
    } else {
        // A new row has a NULL expiry: dataForKeyIfNotExpired never returns it, dataHasExpired
        // reports false and cleanExpiredEntries keeps it.
        const bool ok =
            db_.execute("insert into cache(key, data, creation) values(?,?,?)", {key, &data, nowSeconds()});
        platform::logf("DBInsert = %d", ok ? 1 : 0);
    }
}

void RNPersistentDataCache::cacheData(const platform::Bytes& data, std::string_view key,
                                      platform::Moment expiry) {
    std::lock_guard lock(mutex_);
    // An owned copy for the log line, because a string_view need not end in a terminating zero.
    const std::string keyText(key);
    if (hasDataForKeyLocked(key)) {
        const bool ok =
            db_.execute("update cache SET data = ?,expiry = ? WHERE key = ?", {&data, expiry.seconds, key});
        platform::logf("DBUpdate = %d for key %s", ok ? 1 : 0, keyText.c_str());
    } else {
        const bool ok = db_.execute("insert into cache(key, data, expiry, creation) values(?,?,?,?)",
                                    {key, &data, expiry.seconds, nowSeconds()});
        platform::logf("DBInsert = %d for key  %s", ok ? 1 : 0, keyText.c_str());
    }
}

std::optional<platform::Bytes> RNPersistentDataCache::dataForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto row = db_.firstRow("select data from cache WHERE key = ?", {key});
    // A row whose data is NULL or a zero-length blob gives empty bytes, not nullopt; nullopt means
    // no row or a failed query.
    if (!row || row->empty()) return std::nullopt;
    return std::move((*row)[0].bytes);
}

std::optional<platform::Bytes> RNPersistentDataCache::dataForKeyIfNotExpired(std::string_view key) {
    std::lock_guard lock(mutex_);
    // Named columns rather than "*": the same row, independent of the column order of the file.
    auto row = db_.firstRow("select data, expiry from cache WHERE key = ?", {key});
    if (!row || row->size() < 2) return std::nullopt;
    const auto& expiryColumn = (*row)[1];
    std::optional<platform::Moment> expiry;
    if (!expiryColumn.isNull) expiry = platform::Moment{expiryColumn.number};
    platform::logf("Got result for %s, expiry - %s", std::string(key).c_str(), momentText(expiry).c_str());
    // An expiry equal to now already counts as expired: with expiry 100 and now 100, 100 > 100
    // fails and nothing is returned.
    if (!expiry || !(expiry->seconds > nowSeconds())) return std::nullopt;
    return std::move((*row)[0].bytes);
}

std::optional<platform::Moment> RNPersistentDataCache::creationDateForKey(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto row = db_.firstRow("select creation from cache WHERE key = ?", {key});
    if (!row || row->empty() || (*row)[0].isNull) return std::nullopt;
    return platform::Moment{(*row)[0].number};
}

bool RNPersistentDataCache::dataHasExpired(std::string_view key) {
    std::lock_guard lock(mutex_);
    auto row = db_.firstRow("select expiry from cache WHERE key = ?", {key});
    if (!row || row->empty() || (*row)[0].isNull) return false;
    // Strictly earlier than now: with expiry 100 and now 100 this gives false.
    return (*row)[0].number < nowSeconds();
}

void RNPersistentDataCache::cleanExpiredEntries() {
    std::lock_guard lock(mutex_);
    // In SQL a NULL expiry compares as unknown, so rows without one are kept.
    const bool deleted = db_.execute("delete from cache WHERE expiry < ?", {nowSeconds()});
    platform::logf("DB Delete = %d", deleted ? 1 : 0);
    // Rebuilds the file to give back the space of deleted rows; it runs even when the delete
    // failed.
    const bool vacuumed = db_.execute("vacuum");
    platform::logf("DB Vacuum = %d", vacuumed ? 1 : 0);
}
