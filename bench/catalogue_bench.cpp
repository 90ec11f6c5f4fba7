// Cold start of the channel catalogue from the persistent cache: open the store, read the
// 20-station document, parse it into channels (logos already on disk) and deliver the list, beside
// the floor of the same work: one sqlite3 lookup of the bytes and a pugixml parse that visits every
// station. The "ratio" counter is the cold start's time over the floor's. With images, decoding the
// 20 logos takes most of the cold start.

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/catalogue/KRSkoraChannelProvider.hpp"
#include "radio/catalogue/QDCachedImage.hpp"
#include "radio/store/RNPersistentDataCache.hpp"
#include "ui/Image.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <regex>
#include <sqlite3.h>
#include <string>

namespace {

constexpr const char* Base = "http://127.0.0.1:9";

struct Setup {
    std::string root;
    std::string dbPath;

    explicit Setup(bool withImages) {
        std::string pattern = (std::filesystem::temp_directory_path() / "skora-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        root = pattern;
        platform::Folders::setRoot(root);
        auto text = platform::readFile(std::string(CATALOGUE_FIXTURES) + "/stations20.xml");
        if (!text) std::abort();
        std::string catalogue = std::regex_replace(*text, std::regex("\\{\\{BASE\\}\\}"), Base);
        // Without images: the parse alone, no logo to read and decode.
        if (!withImages) catalogue = std::regex_replace(catalogue, std::regex("<Images>[^]*?</Images>"), "");
        // Logos of earlier starts are on disk: a start reads them, it downloads nothing.
        const std::string logo = ui::Image::create(200, 100, 1.0, true)->pngData().value();
        std::smatch match;
        for (auto it = catalogue.cbegin();
             std::regex_search(it, catalogue.cend(), match, std::regex("AppLogo@2x[^>]*><Url>([^<]+)</Url>"));
             it = match.suffix().first) {
            platform::writeFileAtomically(platform::joinPath(platform::Folders::documents(),
                                                             QDCachedImage::flattenedUrl(match[1].str())),
                                          logo);
        }
        RNPersistentDataCache cache;
        cache.openWithFileName(RNPersistentDataCache::FileName);
        cache.cacheData(platform::Bytes(catalogue.begin(), catalogue.end()), KRSkoraChannelProvider::CacheKey,
                        platform::Moment{platform::RunLoop::main().now() + 86400});
        cache.close();
        dbPath = platform::joinPath(platform::Folders::caches(), RNPersistentDataCache::FileName);
    }
    ~Setup() {
        platform::Folders::setRoot("");
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

size_t coldStart(platform::ManualRunLoop& loop) {
    platform::LogCapture quiet; // the store and the parser log every document
    RNPersistentDataCache::setSharedCache(nullptr);
    KRBackgroundSkinManager::resetSharedManager();
    auto provider = std::make_shared<KRSkoraChannelProvider>();
    size_t channels = 0;
    bool delivered = false;
    provider->provideChannelList([&](const std::optional<KRChannelList>& list) {
        channels = list ? list->size() : 0;
        delivered = true;
    });
    // The logos are read and decoded on the background pool before the list goes out.
    loop.runUntil([&] { return delivered; }, std::chrono::seconds(10));
    RNPersistentDataCache::setSharedCache(nullptr);
    return channels;
}

size_t sqliteAndPugixml(const std::string& dbPath) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "select data from cache WHERE key = ?", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "stations.xml7", -1, SQLITE_STATIC);
    size_t stations = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        pugi::xml_document document;
        document.load_buffer(sqlite3_column_blob(stmt, 0),
                             static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        for (pugi::xml_node station : document.document_element().children("Station")) {
            benchmark::DoNotOptimize(station.attribute("Name").value());
            ++stations;
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return stations;
}

void BM_CatalogueColdStart(benchmark::State& state) {
    platform::ScopedManualRunLoop loop;
    Setup setup(state.range(0) != 0);
    using Clock = std::chrono::steady_clock;
    Clock::duration coldTotal{}, floorTotal{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const size_t channels = coldStart(*loop);
        const auto t1 = Clock::now();
        const size_t stations = sqliteAndPugixml(setup.dbPath);
        const auto t2 = Clock::now();
        if (channels != 20 || stations != 20) state.SkipWithError("catalogue not read whole");
        coldTotal += t1 - t0;
        floorTotal += t2 - t1;
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cold_us"] = std::chrono::duration<double, std::micro>(coldTotal).count() / iterations;
    state.counters["sqlite_pugixml_us"] =
        std::chrono::duration<double, std::micro>(floorTotal).count() / iterations;
    state.counters["ratio"] =
        static_cast<double>(coldTotal.count()) / static_cast<double>(floorTotal.count());
}
// Argument 1: stations with their images (20 logos read from disk and decoded); 0: without.
BENCHMARK(BM_CatalogueColdStart)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
