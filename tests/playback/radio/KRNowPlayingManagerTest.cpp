/*
 * Checks that KRNowPlayingManager collects values per key and hands them to the default
 * now-playing centre only on apply, with each apply setting the whole dictionary. It also checks
 * that the app's default centre releases artwork it has replaced. The fixture installs a
 * RecordingNowPlayingCenter as the default centre and gives every test a freshly reset shared
 * manager. TearDown undoes both.
 */
#include "playback/KRNowPlayingManager.hpp"

#include "playback/NowPlayingCenter.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct Artwork : platform::Object {};

class KRNowPlayingManagerTest : public ::testing::Test {
protected:
    // It runs during member initialisation, so the manager exists before SetUp installs the
    // recording centre.
    static KRNowPlayingManager& freshManager() {
        KRNowPlayingManager::resetSharedManager();
        return KRNowPlayingManager::sharedManager();
    }
    void SetUp() override { media::NowPlayingCenter::setDefaultCenter(center); }
    void TearDown() override {
        KRNowPlayingManager::resetSharedManager();
        media::NowPlayingCenter::setDefaultCenter(nullptr);
    }
    std::shared_ptr<media::RecordingNowPlayingCenter> center =
        std::make_shared<media::RecordingNowPlayingCenter>();
    KRNowPlayingManager& manager = freshManager();
};

TEST_F(KRNowPlayingManagerTest, ApplyBeforeAnyValueLeavesTheCentreUntouched) {
    // Information set by someone else must survive an apply that has nothing to send. A history of
    // size 1 means only this one set reached the centre.
    center->setNowPlayingInfo({{media::nowplaying::Title, "from elsewhere"}});
    manager.apply();
    EXPECT_EQ(center->history().size(), 1u);
    // A null value still makes the manager build its dictionary, so the next apply writes an empty
    // one.
    manager.setValue(nullptr, media::nowplaying::Title); // a removal makes the dictionary
    manager.apply();
    EXPECT_TRUE(center->nowPlayingInfo().empty());
}

TEST_F(KRNowPlayingManagerTest, EachApplyReplacesTheWholeInformation) {
    auto artwork = std::make_shared<Artwork>();
    manager.setValue("Morgen", media::nowplaying::Title);
    // setValue alone never touches the centre; the three keys arrive together at the apply below.
    manager.setValue("Anna", media::nowplaying::Artist); // reaches the centre with the next apply
    manager.setValue(platform::Value(std::shared_ptr<const platform::Object>(artwork)),
                     media::nowplaying::Artwork);
    manager.apply();
    auto info = center->nowPlayingInfo();
    EXPECT_EQ(info.size(), 3u);
    EXPECT_EQ(info["title"].stringOr(), "Morgen");
    EXPECT_EQ(info["artist"].stringOr(), "Anna");
    EXPECT_EQ(info["artwork"].object(), artwork);

    // An empty Value drops only the title. The manager keeps the other keys and applies the whole
    // dictionary again, so artist and artwork stay.
    manager.setValue(platform::Value(), media::nowplaying::Title);
    manager.apply();
    info = center->nowPlayingInfo();
    EXPECT_FALSE(info.count("title"));
    EXPECT_EQ(info["artist"].stringOr(), "Anna");
    EXPECT_EQ(info["artwork"].object(), artwork);
}

// A long session applies a new picture with every element: the centre the app runs with must not
// keep the pictures of elements long gone.
TEST(NowPlayingCenterTest, TheDefaultCentreLetsGoOfReplacedArtwork) {
    // Clearing the default first makes defaultCenter() return the app's own centre rather than a
    // recording one left by another test.
    media::NowPlayingCenter::setDefaultCenter(nullptr);
    auto& center = media::NowPlayingCenter::defaultCenter();
    std::weak_ptr<Artwork> first;
    {
        auto artwork = std::make_shared<Artwork>();
        first = artwork;
        center.setNowPlayingInfo({{media::nowplaying::Artwork,
                                   platform::Value(std::shared_ptr<const platform::Object>(artwork))}});
    }
    EXPECT_FALSE(first.expired()) << "the current artwork is held";
    auto next = std::make_shared<Artwork>();
    center.setNowPlayingInfo(
        {{media::nowplaying::Artwork, platform::Value(std::shared_ptr<const platform::Object>(next))}});
    // Replacing the information must release the previous artwork.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(center.nowPlayingInfo()[media::nowplaying::Artwork].object(), next);
    media::NowPlayingCenter::setDefaultCenter(nullptr);
}

} // namespace
