// The channel property store and the on-air model reading a channel's commercial image from it.

#include "platform/ManualRunLoop.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/onair/KRProgramElement.hpp"

#include <gtest/gtest.h>

namespace {

// The shared manager is reset before and after each test, so properties set in one test cannot
// reach another through the singleton.
class PropertyStore : public ::testing::Test {
protected:
    PropertyStore() { KRBackgroundSkinManager::resetSharedManager(); }
    ~PropertyStore() override { KRBackgroundSkinManager::resetSharedManager(); }

    // Parses a Commercial element for the given station and returns its image URL. "no image"
    // tells a missing descriptor apart from an empty URL. Both fromJson results are dereferenced
    // without a check.
    static std::string commercialImageOf(int stationId) {
        KRProgramElement e;
        auto element = platform::Value::fromJson(R"({"Type":"Commercial","Title":"Reklame"})");
        auto programme = platform::Value::fromJson("{\"StationId\":" + std::to_string(stationId) + "}");
        e.parseElementDictionary(*element, *programme);
        return e.image ? e.image->fullSizeUrl : "no image";
    }

    platform::ScopedManualRunLoop loop;
};

// An unknown channel has no properties, while an empty dictionary makes channel 3 known but empty.
// Either way, the commercial still gets a descriptor with an empty URL.
TEST_F(PropertyStore, UnknownChannelHasNoPropertiesAndNoCommercialImage) {
    auto& store = KRBackgroundSkinManager::sharedManager();
    EXPECT_EQ(&store, &KRBackgroundSkinManager::sharedManager());
    EXPECT_FALSE(store.propertiesForChannelId(14).has_value());
    store.setProperties({}, 3);
    ASSERT_TRUE(store.propertiesForChannelId(3).has_value());
    EXPECT_TRUE(store.propertiesForChannelId(3)->empty());
    EXPECT_EQ(commercialImageOf(14), "");
    EXPECT_EQ(commercialImageOf(3), "");
}

// setProperties replaces the channel's dictionary as a whole. After the second call,
// commercialImageUrl is gone, other reads 2, and the commercial image URL is empty again.
TEST_F(PropertyStore, SecondParseReplacesTheDictionaryAsAWhole) {
    auto& store = KRBackgroundSkinManager::sharedManager();
    store.setProperties({{"commercialImageUrl", "https://img.test/ad-14.png"}, {"other", 1}}, 14);
    EXPECT_EQ(commercialImageOf(14), "https://img.test/ad-14.png");

    store.setProperties({{"other", 2}}, 14);
    const auto properties = store.propertiesForChannelId(14);
    ASSERT_TRUE(properties.has_value());
    EXPECT_FALSE(properties->contains("commercialImageUrl"));
    EXPECT_EQ(properties->at("other").integerOr(), 2);
    EXPECT_EQ(commercialImageOf(14), "");
}

} // namespace
