/*
 * Drives the channel provider against a local test server and an event loop whose clock the tests
 * move. provideChannelList either answers from the stored catalogue and then fetches it again, or
 * downloads it first, retrying on failure. Either way it hands the list to the block once the
 * logos are loaded. The fixture stores catalogue text under the provider's cache key and routes
 * the stations address. It also installs a fresh shared metadata manager, which TearDown clears
 * and removes, so each test sees only its own metadata requests.
 */
#include "radio/catalogue/KRSkoraChannelProvider.hpp"

#include "CatalogueTestSupport.hpp"
#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "radio/catalogue/KRChannelProvider.hpp"
#include "radio/onair/KRElementHost.hpp"

#include <chrono>

namespace {

using namespace std::chrono_literals;
using testsupport::TestRoute;

constexpr const char* StationsRoute = "/services/MetaContent.asmx/Stations";

class ChannelProviderTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        provider = std::make_shared<KRSkoraChannelProvider>();
        // The stations fixture with its addresses pointed at this server, so stream and logo
        // addresses start with base(). Of the logos, only channel 14's is routed.
        catalogue = replaceBase(fixture("stations20.xml"), base());
        server.route("/img/14-logo.png", {.body = pngBytes(20, 10), .contentType = "image/png"});
        manager = std::make_shared<QDMetadataManager>();
        QDMetadataManager::setSharedManager(manager);
    }
    void TearDown() override {
        manager->clearMetadata();
        QDMetadataManager::setSharedManager(nullptr);
        CatalogueTest::TearDown();
    }

    // Records each delivery together with the loop time it arrived, so tests can count deliveries
    // and measure the delay from the start.
    KRChannelProviderProtocol::ChannelListBlock recorder() {
        return [this](const std::optional<KRChannelList>& list) {
            delivered.push_back(list);
            deliveredAt.push_back(loop->now());
        };
    }
    // A negative expiresIn stores an entry that is already expired at the current loop time.
    void storeCatalogue(const std::string& text, double expiresIn) {
        cache->cacheData(platform::Bytes(text.begin(), text.end()), KRSkoraChannelProvider::CacheKey,
                         platform::Moment{loop->now() + expiresIn});
    }
    std::string cachedText() {
        auto bytes = cache->dataForKey(KRSkoraChannelProvider::CacheKey);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // Returns false after 5 seconds without the condition, so ASSERT_TRUE turns a hang into a
    // failure.
    bool waitFor(const std::function<bool()>& condition) { return loop->runUntil(condition, 5000ms); }
    // Lets completions already on their way arrive.
    void settle() {
        // The condition never holds, so this always runs the whole 300 ms, and its result is
        // ignored.
        loop->runUntil([] { return false; }, 300ms);
    }

    std::shared_ptr<QDMetadataManager> manager;
    std::shared_ptr<KRSkoraChannelProvider> provider;
    std::string catalogue;
    std::vector<std::optional<KRChannelList>> delivered;
    std::vector<double> deliveredAt;
};

// With a fresh cache the list comes from the cache, and then the same catalogue is fetched once.
// The addresses are unchanged, so nothing is announced and there is no second delivery.
TEST_F(ChannelProviderTest, FreshCacheIsDeliveredAtOnceAndCheckedAfterwards) {
    storeCatalogue(catalogue, 3600);
    server.route(StationsRoute, {.body = catalogue, .contentType = "text/xml"});
    std::vector<platform::Notification> moves;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(KRChannelProviderProtocol::StreamAddressChangedNotification), nullptr,
        [&](const platform::Notification& note) { moves.push_back(note); });
    provider->provideChannelList(recorder());
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); })); // once the logos are in
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_TRUE(delivered[0]);
    ASSERT_EQ(delivered[0]->size(), 20u);
    EXPECT_EQ((*delivered[0])[0]->channelId, 14);
    EXPECT_EQ((*delivered[0])[0]->streamUrl, base() + "/live/14.aac");
    // The fetch starts after delivery. Waiting for its answer and then settling gives any late
    // notification or delivery time to arrive before the counts are checked.
    ASSERT_TRUE(waitFor([&] { return server.answered(StationsRoute) == 1; }));
    settle();
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_TRUE(moves.empty()) << "the same addresses move nothing";
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_EQ(provider->channelNameForId(3), "Skora P3");
    EXPECT_FALSE(provider->channelNameForId(99));
    EXPECT_TRUE(provider->imageForChannelName("Skora Metal")); // channel 14's logo
    EXPECT_FALSE(provider->imageForChannelName("Skora P1"));   // its logo address is not served
    EXPECT_FALSE(provider->imageForChannelName("Nowhere"));
}

// A newer catalogue is stored for the next start; of the list already handed out it changes only
// the stream addresses, each change told, so that the player follows a broadcaster that moved.
TEST_F(ChannelProviderTest, ACachedListTakesTheNewerCataloguesStreamAddressesAndNothingElse) {
    const std::string moved = "http://127.0.0.1:1";
    const std::string newer = replaceBase(fixture("stations20.xml"), moved);
    // An expired and a fresh stored catalogue are both tried. In both cases the stored list is
    // delivered first, and the newer text ends up cached, unexpired, and written to the documents
    // folder. Only the expired case logs a reload.
    for (const double expiresIn : {-60.0, 3600.0}) {
        SCOPED_TRACE(expiresIn);
        delivered.clear();
        // A new provider each round, so the second round does not start from the first round's
        // list.
        provider = std::make_shared<KRSkoraChannelProvider>();
        storeCatalogue(catalogue, expiresIn);
        server.route(StationsRoute, {.body = newer, .contentType = "text/xml"});
        std::vector<platform::Notification> moves;
        const auto token = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(KRChannelProviderProtocol::StreamAddressChangedNotification), nullptr,
            [&](const platform::Notification& note) { moves.push_back(note); });
        platform::LogCapture log;
        provider->provideChannelList(recorder());
        ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }));
        // Kept so the test can later show that the address changes land in this same list object
        // and not in a replacement list.
        const auto list = provider->channelList();
        EXPECT_EQ(log.contains("Channel data has expired, reloading"), expiresIn < 0);

        ASSERT_TRUE(waitFor([&] { return cachedText() == newer; }));
        EXPECT_FALSE(cache->dataHasExpired(KRSkoraChannelProvider::CacheKey));
        EXPECT_EQ(platform::readFile(platform::joinPath(platform::Folders::documents(), "stations.xml")),
                  newer);
        settle();
        platform::NotificationCenter::defaultCenter().removeObserver(token);
        EXPECT_EQ(delivered.size(), 1u);
        EXPECT_EQ(provider->channelList(), list); // the same channel objects
        const auto& lead = *(*provider->channelList())[0];
        EXPECT_EQ(lead.streamUrl, moved + "/live/14.aac");
        EXPECT_EQ(lead.cachedImage->address, base() + "/img/14-logo.png") << "only the stream moves";
        // All 20 channels moved, so there is one notification each. The first belongs to channel
        // 14, which leads the list, and carries its name and its old and new addresses.
        ASSERT_EQ(moves.size(), 20u);
        EXPECT_EQ(moves[0].userInfo[KRChannelProviderProtocol::ChannelNameKey].stringOr(), lead.channelName);
        EXPECT_EQ(moves[0].userInfo[KRChannelProviderProtocol::OldStreamUrlKey].stringOr(),
                  base() + "/live/14.aac");
        EXPECT_EQ(moves[0].userInfo[KRChannelProviderProtocol::StreamUrlKey].stringOr(), lead.streamUrl);
        EXPECT_TRUE(log.contains("Stream address of " + lead.channelName + " changed to " + lead.streamUrl));
    }
}

// A 500 arms one 10-second retry timer. At 9 seconds nothing is fetched. At 10 the second try runs
// and fails again. Ten seconds later the catalogue arrives, so the single delivery lands 20
// seconds after the start, after three hits, with no timer left.
TEST_F(ChannelProviderTest, FailuresRetryEveryTenSecondsAndDeliverOnce) {
    server.route(StationsRoute, {.status = 500, .body = "busy"});
    const double start = loop->now();
    provider->provideChannelList(recorder());
    ASSERT_TRUE(waitFor([&] { return loop->pendingTimers() == 1; }));
    EXPECT_EQ(server.hits(StationsRoute), 1u);
    loop->advance(9);
    EXPECT_EQ(server.hits(StationsRoute), 1u);
    loop->advance(1);
    ASSERT_TRUE(waitFor([&] { return server.hits(StationsRoute) == 2 && loop->pendingTimers() == 1; }));
    server.route(StationsRoute, {.body = catalogue, .contentType = "text/xml"});
    loop->advance(10);
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }));
    settle();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(deliveredAt[0] - start, 20.0);
    EXPECT_EQ(server.hits(StationsRoute), 3u);
    ASSERT_TRUE(delivered[0]);
    EXPECT_EQ(delivered[0]->size(), 20u);
    EXPECT_EQ(loop->pendingTimers(), 0u);
    EXPECT_EQ(cachedText(), catalogue);
}

// A 403 counts as a failure and arms a retry. The query carries the key and the extended detail
// level. After the server stops, the unanswered request also arms a retry. Neither failure puts
// the key into the log, although the 403 body contains it.
TEST_F(ChannelProviderTest, RequestCarriesTheQueryAndTheKeyNeverReachesTheLog) {
    platform::LogCapture log;
    server.route(StationsRoute, {.status = 403, .body = std::string("denied for ") + ApiKey});
    provider->provideChannelList(recorder());
    ASSERT_TRUE(waitFor([&] { return loop->pendingTimers() == 1; }));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].query, std::string("apiKey=") + ApiKey + "&detailLevel=Extended");
    EXPECT_TRUE(log.contains("Error: Channel list timeout. Retrying"));
    EXPECT_TRUE(log.contains("---Error: "));

    // A host that does not answer at all, then success.
    server.stop();
    loop->advance(10);
    ASSERT_TRUE(waitFor([&] { return loop->pendingTimers() == 1; }));
    EXPECT_FALSE(log.text().find(ApiKey) != std::string::npos) << log.text();
}

// A 204 is neither a catalogue nor a failure: nothing is delivered, no retry is armed and nothing
// is cached.
TEST_F(ChannelProviderTest, OtherSuccessStatusEndsSilently) {
    server.route(StationsRoute, {.status = 204});
    provider->provideChannelList(recorder());
    ASSERT_TRUE(waitFor([&] { return server.hits(StationsRoute) == 1; }));
    settle();
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(loop->pendingTimers(), 0u);
    EXPECT_FALSE(cache->hasDataForKey(KRSkoraChannelProvider::CacheKey));
}

// A truncated document is delivered as an empty optional rather than retried, and it is not
// cached.
TEST_F(ChannelProviderTest, UnparseableDownloadIsDeliveredAsNothingAndNotCached) {
    server.route(StationsRoute, {.body = "<Stations><Station", .contentType = "text/xml"});
    provider->provideChannelList(recorder());
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }));
    EXPECT_FALSE(delivered[0]);
    EXPECT_FALSE(cache->hasDataForKey(KRSkoraChannelProvider::CacheKey));
    EXPECT_EQ(loop->pendingTimers(), 0u);
}

// A stored catalogue that does not parse gives no delivery during the call. The provider downloads
// instead, and the good text replaces the corrupt entry.
TEST_F(ChannelProviderTest, CorruptCacheIsLoadedAgain) {
    storeCatalogue("<Stations><Station Id=", 3600);
    server.route(StationsRoute, {.body = catalogue, .contentType = "text/xml"});
    provider->provideChannelList(recorder());
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }));
    ASSERT_TRUE(delivered[0]);
    EXPECT_EQ(delivered[0]->size(), 20u);
    EXPECT_EQ(cachedText(), catalogue);
}

TEST_F(ChannelProviderTest, ExpiryIsOneCalendarDayAcrossDaylightSaving) {
    // Noon in Oslo on the day before summer time starts: the next noon is 23 hours later.
    platform::resetLocalZoneCache();
    // The zone cache is reset so that the local zone is looked up again for this instant. Expiry
    // is then checked one second either side of 23 hours after the download.
    loop->setNow(1774695600.0);
    server.route(StationsRoute, {.body = catalogue, .contentType = "text/xml"});
    provider->provideChannelList(recorder());
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }));
    loop->setNow(1774695600.0 + 23 * 3600 - 1);
    EXPECT_FALSE(cache->dataHasExpired(KRSkoraChannelProvider::CacheKey));
    loop->setNow(1774695600.0 + 23 * 3600 + 1);
    EXPECT_TRUE(cache->dataHasExpired(KRSkoraChannelProvider::CacheKey));
}

// Builds program info for one channel, with an element of the given type, to feed metadataUpdate
// directly.
std::shared_ptr<KRProgramInfo> info(std::int32_t channelId, const char* type, const char* program) {
    auto result = std::make_shared<KRProgramInfo>();
    result->channelId = channelId;
    result->programName = program;
    result->element = std::make_shared<KRProgramElement>();
    result->element->elementType = type;
    return result;
}

// Channel 99 is not in the list and is dropped. The first report lists 14 before 3 because reports
// follow list order, not input order. Equal content in a new object still calls the block, but
// with an empty list. A new program name reports channel 3 again. updateMetadataNow then leaves
// that channel with no current program.
TEST_F(ChannelProviderTest, MergeReportsOnlyChangedChannels) {
    storeCatalogue(catalogue, 3600);
    provider->provideChannelList(recorder());
    std::vector<std::vector<std::int32_t>> reports;
    provider->subscribeToMetadataUpdates([&](const KRChannelList& changed) {
        std::vector<std::int32_t> ids;
        for (const auto& channel : changed)
            ids.push_back(channel->channelId);
        reports.push_back(ids);
    });
    provider->metadataUpdate(
        {info(3, "Program", "Morgen"), info(14, "Program", "Natt"), info(99, "Program", "X")});
    provider->metadataUpdate({info(3, "Program", "Morgen")}); // equal content, another object
    provider->metadataUpdate({info(3, "Program", "Formiddag")});
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], (std::vector<std::int32_t>{14, 3})); // in channel list order
    EXPECT_TRUE(reports[1].empty());
    EXPECT_EQ(reports[2], (std::vector<std::int32_t>{3}));
    EXPECT_EQ(provider->infoForChannelName("Skora P3")->currentProgram->programName, "Formiddag");

    provider->updateMetadataNow();
    EXPECT_FALSE(provider->infoForChannelName("Skora P3")->currentProgram);
}

// Subscribing, even without a block, makes the provider the shared manager's delegate. It also
// queues one request per channel, 20 in all, starting with channel 14.
TEST_F(ChannelProviderTest, SubscriptionStartsThePollerWithTheList) {
    storeCatalogue(catalogue, 3600);
    provider->provideChannelList(recorder());
    provider->subscribeToMetadataUpdates(nullptr);
    EXPECT_EQ(manager->delegate().lock().get(), static_cast<QDMetadataListener*>(provider.get()));
    ASSERT_EQ(manager->requests().size(), 20u);
    EXPECT_EQ(manager->requests()[0]->channelId(), 14);
    // No block set: the merge runs and calls nothing.
    provider->metadataUpdate({info(3, "Program", "Morgen")});
}

// With the catalogue cached the list exists right after the call, and the block has an empty
// timeline before the request returns.
TEST_F(ChannelProviderTest, TimelineIsAnsweredByTheTimelineParser) {
    storeCatalogue(catalogue, 3600);
    provider->provideChannelList(recorder());
    auto channel = (*provider->channelList())[0];
    std::shared_ptr<KRTimeline> answered;
    provider->requestTimelineForChannel(
        channel, [&](const std::shared_ptr<KRTimeline>& timeline) { answered = timeline; });
    ASSERT_TRUE(answered); // synchronously
    EXPECT_TRUE(answered->items.empty());
}

TEST_F(ChannelProviderTest, SharedProviderIsOneInstance) {
    // Cleared before and after, so the instance made here does not carry over to other tests. In
    // between, two calls return the same object.
    KRChannelProvider::setSharedProvider(nullptr);
    auto shared = KRChannelProvider::sharedProvider();
    EXPECT_EQ(shared, KRChannelProvider::sharedProvider());
    KRChannelProvider::setSharedProvider(nullptr);
    KRElementHost::setThumbnailLoader(nullptr);
}

} // namespace
