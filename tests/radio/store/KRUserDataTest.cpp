/*
 * Tests KRUserData, the shared holder of a contact name and number stored in the standard user
 * defaults. Setters change only memory. save() writes the values, storing an empty text as empty
 * and removing the key for nullopt. Values are read from the defaults only when the shared manager
 * is created. restart() resets both the defaults object and the shared manager, so the next
 * sharedManager() call reads what was saved, as a new run of the app would. The temporary app root
 * keeps each test's saved data apart.
 */
#include "radio/store/KRUserData.hpp"

#include "TempAppRoot.hpp"
#include "platform/UserDefaults.hpp"

#include <gtest/gtest.h>

namespace {

// Each test starts as a fresh install; restart() stands for the next run of the app.
class KRUserDataTest : public ::testing::Test {
protected:
    KRUserDataTest() { restart(); }
    ~KRUserDataTest() override { restart(); }

    static void restart() {
        platform::UserDefaults::resetStandard();
        KRUserData::resetSharedManager();
    }

    TempAppRoot root;
};

TEST_F(KRUserDataTest, FirstRunHasNoTexts) {
    EXPECT_EQ(KRUserData::sharedManager().contactName(), std::nullopt);
    EXPECT_EQ(KRUserData::sharedManager().contactNumber(), std::nullopt);
}

TEST_F(KRUserDataTest, SavedTextsComeBackOnTheNextRunAsTyped) {
    auto& data = KRUserData::sharedManager();
    data.setContactName("Kari Nordmann, \"Æøå\"");
    data.setContactNumber(" +47 22 00 00 00 ");
    data.save();
    restart();
    EXPECT_EQ(KRUserData::sharedManager().contactName(), "Kari Nordmann, \"Æøå\"");
    EXPECT_EQ(KRUserData::sharedManager().contactNumber(), " +47 22 00 00 00 ");
}

TEST_F(KRUserDataTest, EmptyTextsStayEmptyAndNilRemovesTheKey) {
    auto& data = KRUserData::sharedManager();
    data.setContactName("Kari");
    data.setContactNumber("555");
    data.save();
    data.setContactName("");
    data.setContactNumber(std::nullopt);
    data.save();
    restart();
    // The empty name comes back as an empty text, not as nullopt, while the nullopt number leaves
    // no key in the defaults at all.
    EXPECT_EQ(KRUserData::sharedManager().contactName(), std::optional<std::string>(""));
    EXPECT_EQ(KRUserData::sharedManager().contactNumber(), std::nullopt);
    EXPECT_EQ(platform::UserDefaults::standard().string("contactNumber"), std::nullopt);
}

TEST_F(KRUserDataTest, SettersDoNotSaveAndLoadIsOnlyAtCreation) {
    auto& data = KRUserData::sharedManager();
    data.setContactName("unsaved");
    platform::UserDefaults::standard().setString("contactNumber", "written elsewhere");
    // A value written straight into the defaults after the manager exists is not seen: reading
    // happens at creation only.
    EXPECT_EQ(data.contactNumber(), std::nullopt);
    restart();
    // The unsaved name is gone after the restart, because setters never write.
    EXPECT_EQ(KRUserData::sharedManager().contactName(), std::nullopt);
}

} // namespace
