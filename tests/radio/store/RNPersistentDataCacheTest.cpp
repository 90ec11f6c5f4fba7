/*
 * Tests RNPersistentDataCache, an SQLite table in the caches folder that maps text keys to byte
 * blobs with an optional expiry and a creation moment. Reads come in three kinds: data whatever
 * its expiry, data only while unexpired, and an expired flag. Tests also cover updates, which keep
 * the creation moment, reopening the file, bound keys, a file that is no database, removal of
 * expired rows, and the shared instance. Every moment comes from the manual run loop, so the tests
 * set the clock instead of waiting.
 */
#include "radio/store/RNPersistentDataCache.hpp"

#include "TempAppRoot.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>

using platform::Bytes;
using platform::Moment;

namespace {

Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

class PersistentCacheTest : public ::testing::Test {
protected:
    std::string dbPath() const {
        // The file the cache opens lives in the caches folder under FileName; tests open it
        // directly to check its contents.
        return platform::joinPath(platform::Folders::caches(), RNPersistentDataCache::FileName);
    }
    std::shared_ptr<RNPersistentDataCache> open() {
        auto cache = std::make_shared<RNPersistentDataCache>();
        cache->openWithFileName(RNPersistentDataCache::FileName);
        return cache;
    }
    // The current moment on the manual loop, in seconds; all expiries here are offsets from it.
    double now() { return loop->now(); }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
};

struct StalenessCase {
    const char* name;
    bool row;
    std::optional<double> expiryOffset; // relative to now; nullopt: stored without expiry
    bool data, dataIfNotExpired, expired;
};

TEST_F(PersistentCacheTest, StalenessRulesForEachRead) {
    // Rules the rows check: dataForKey ignores expiry, and dataForKeyIfNotExpired needs an expiry
    // strictly after now. dataHasExpired needs one strictly before now. An expiry equal to now is
    // neither fresh nor expired, and a row without expiry is never fresh but never expired either.
    const StalenessCase cases[] = {
        {"no row", false, std::nullopt, false, false, false},
        {"no expiry", true, std::nullopt, true, false, false},
        {"expiry later", true, 1.0, true, true, false},
        {"expiry equal", true, 0.0, true, false, false},
        {"expiry earlier", true, -1.0, true, false, true},
    };
    auto cache = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string key = std::string("key ") + c.name;
        if (c.row && c.expiryOffset) cache->cacheData(bytesOf("v"), key, Moment{now() + *c.expiryOffset});
        if (c.row && !c.expiryOffset) cache->cacheData(bytesOf("v"), key);
        EXPECT_EQ(cache->dataForKey(key).has_value(), c.data);
        EXPECT_EQ(cache->dataForKeyIfNotExpired(key).has_value(), c.dataIfNotExpired);
        EXPECT_EQ(cache->dataHasExpired(key), c.expired);
        EXPECT_EQ(cache->hasDataForKey(key), c.row);
    }
}

TEST_F(PersistentCacheTest, DayOldCatalogueIsStillReadButStale) {
    auto cache = open();
    cache->cacheData(bytesOf("<Stations/>"), "stations.xml7", Moment{now() + 86400});
    // One day plus 60 s puts the clock a minute past the catalogue's expiry: it is still returned
    // as data but counts as stale.
    loop->setNow(now() + 86400 + 60);
    EXPECT_EQ(cache->dataForKey("stations.xml7"), bytesOf("<Stations/>"));
    EXPECT_FALSE(cache->dataForKeyIfNotExpired("stations.xml7"));
    EXPECT_TRUE(cache->dataHasExpired("stations.xml7"));
}

TEST_F(PersistentCacheTest, UpdatesKeepCreationAndFollowExpiryRules) {
    auto cache = open();
    const double first = now();
    cache->cacheData(bytesOf("one"), "k", Moment{first + 100});
    loop->setNow(first + 50);
    // The second store at first + 50 replaces the data and the expiry, but the creation moment
    // stays at first.
    cache->cacheData(bytesOf("two"), "k", Moment{first + 500});
    EXPECT_EQ(cache->dataForKey("k"), bytesOf("two"));
    EXPECT_EQ(cache->creationDateForKey("k"), Moment{first});
    loop->setNow(first + 200); // past the first expiry, before the second
    EXPECT_TRUE(cache->dataForKeyIfNotExpired("k"));

    // The two-argument store keeps the expiry it finds.
    cache->cacheData(bytesOf("three"), "k");
    EXPECT_EQ(cache->dataForKeyIfNotExpired("k"), bytesOf("three"));
    EXPECT_EQ(cache->creationDateForKey("k"), Moment{first});

    // A key first stored without expiry gains one.
    cache->cacheData(bytesOf("a"), "plain");
    EXPECT_FALSE(cache->dataForKeyIfNotExpired("plain"));
    cache->cacheData(bytesOf("b"), "plain", Moment{now() + 10});
    EXPECT_EQ(cache->dataForKeyIfNotExpired("plain"), bytesOf("b"));
}

TEST_F(PersistentCacheTest, ReopenKeepsRowsAndTheExactTable) {
    auto cache = open();
    cache->cacheData(bytesOf("kept"), "k", Moment{now() + 10});
    cache->cacheData(Bytes{}, "empty");
    // After close() reads find nothing until the file is opened again.
    cache->close();
    EXPECT_FALSE(cache->dataForKey("k"));
    cache = open();
    EXPECT_EQ(cache->dataForKey("k"), bytesOf("kept"));
    EXPECT_EQ(cache->dataForKey("empty"), Bytes{});

    // Another reader of the file sees the documented table and moments as seconds since 1970.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "select sql, (select expiry - creation from cache where key = 'k') "
                                 "from sqlite_master where name = 'cache'",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                 "CREATE TABLE cache(key text primary key, data blob, expiry date, creation date)");
    // An expiry - creation of 10.0 shows both columns hold seconds: the row was stored at now with
    // an expiry of now + 10.
    EXPECT_DOUBLE_EQ(sqlite3_column_double(stmt, 1), 10.0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(PersistentCacheTest, KeysAreBoundNotPasted) {
    auto cache = open();
    // The key is full of quotes and SQL text; it must be stored and found as one plain key, leave
    // the table in place, and not match the prefix "x".
    const std::string hostile = "x' OR '1'='1'; drop table cache; --";
    cache->cacheData(bytesOf("hostile"), hostile);
    cache->cacheData(bytesOf("other"), "other");
    EXPECT_EQ(cache->dataForKey(hostile), bytesOf("hostile"));
    EXPECT_EQ(cache->dataForKey("other"), bytesOf("other"));
    EXPECT_FALSE(cache->dataForKey("x"));
}

TEST_F(PersistentCacheTest, UnusableFileActsEmptyAndLogsZero) {
    ASSERT_TRUE(
        platform::writeFileAtomically(dbPath(), "this is not a database, only text that fills a page"));
    platform::LogCapture log;
    auto cache = std::make_shared<RNPersistentDataCache>();
    // Opening a file that is not a database fails. Stores then write nothing and log "DBInsert =
    // 0", and every read reports nothing.
    EXPECT_FALSE(cache->openWithFileName(RNPersistentDataCache::FileName));
    cache->cacheData(bytesOf("v"), "k");
    cache->cacheData(bytesOf("v"), "k2", Moment{now() + 10});
    EXPECT_FALSE(cache->dataForKey("k"));
    EXPECT_FALSE(cache->dataForKeyIfNotExpired("k2"));
    EXPECT_FALSE(cache->dataHasExpired("k2"));
    EXPECT_FALSE(cache->creationDateForKey("k"));
    EXPECT_TRUE(log.contains("PersistentCachePath = " + dbPath()));
    EXPECT_TRUE(log.contains("DBInsert = 0"));
    EXPECT_TRUE(log.contains("DBInsert = 0 for key  k2"));
    // The file is left as it was: nothing of the user's is destroyed.
    EXPECT_EQ(platform::readFile(dbPath()), "this is not a database, only text that fills a page");
}

TEST_F(PersistentCacheTest, CleanExpiredEntriesRemovesOnlyPastRows) {
    auto cache = open();
    cache->cacheData(bytesOf("old"), "old", Moment{now() - 1});
    cache->cacheData(bytesOf("new"), "new", Moment{now() + 1});
    cache->cacheData(bytesOf("plain"), "plain");
    // Only rows with an expiry before now are removed; rows without expiry stay.
    cache->cleanExpiredEntries();
    EXPECT_FALSE(cache->dataForKey("old"));
    EXPECT_TRUE(cache->dataForKey("new"));
    EXPECT_TRUE(cache->dataForKey("plain"));
}

TEST_F(PersistentCacheTest, SharedCacheOpensTheDocumentedFileOnFirstUse) {
    // Clearing the shared cache first makes this call the first use, so it must create the file;
    // clearing it again leaves no shared cache behind for other tests.
    RNPersistentDataCache::setSharedCache(nullptr);
    auto shared = RNPersistentDataCache::sharedCache();
    EXPECT_EQ(shared, RNPersistentDataCache::sharedCache());
    shared->cacheData(bytesOf("v"), "k");
    EXPECT_TRUE(platform::fileExists(dbPath()));
    // Only the documented file name is created, not an iconcache.sqlite beside it.
    EXPECT_FALSE(platform::fileExists(platform::joinPath(platform::Folders::caches(), "iconcache.sqlite")));
    RNPersistentDataCache::setSharedCache(nullptr);
}

} // namespace
