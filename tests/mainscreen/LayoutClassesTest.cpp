/*
 * Checks that, once registerMainScreenLayoutClasses has run, a JSON layout text can name three of
 * the main screen's view classes and have them built. Two of them are handed back through weak
 * outlets. The container, given a two-element timeline and configured, holds a collection view
 * sized to its own frame, and the bottom bar comes with its play/pause and close buttons.
 */
#include "mainscreen/drawer/MainScreenLayouts.hpp"
#include "mainscreen/popup/KRMetadataBottomView.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "platform/ManualRunLoop.hpp"
#include "timeline/TimelineFixture.hpp"
#include "ui/LayoutLoader.hpp"

#include <gtest/gtest.h>

namespace {

// A screen's layout file can name the main screen's own views; they come with the children their
// code expects and take the file's frames.
TEST(LayoutClassesTest, TheMainScreenViewsLoadFromALayoutFile) {
    platform::ScopedManualRunLoop loop;
    registerMainScreenLayoutClasses();
    // The outlets are weak, so lock() below only finds views the load actually bound; `loaded`
    // stays in scope to keep the tree alive.
    std::weak_ptr<KRContentContainerView> band;
    std::weak_ptr<KRMetadataBottomView> bottom;
    ui::LayoutBindings bindings;
    bindings.outlet("contentView", band);
    bindings.outlet("bottomBar", bottom);
    auto loaded =
        ui::LayoutLoader::loadText(R"({"root": {"class": "View", "frame": [0, 0, 320, 568], "subviews": [
        {"class": "KRWallpaperView", "frame": [0, 0, 320, 568]},
        {"class": "KRContentContainerView", "outlet": "contentView", "frame": [0, 40, 320, 300]},
        {"class": "KRMetadataBottomView", "outlet": "bottomBar", "frame": [0, 508, 320, 60]}]}})",
                                   "test.json", bindings);
    // The error text is streamed into the failure message, so a bad layout reports why it failed.
    ASSERT_TRUE(loaded) << loaded.error;
    auto model = std::make_shared<TestTimeline>();
    model->setElements({"a", "b"});
    auto view = band.lock();
    ASSERT_TRUE(view);
    view->setModel(model);
    view->configure();
    ASSERT_TRUE(view->collectionView());
    // The collection view is laid out in the container's own coordinates: the file's 320x300 size
    // at origin 0,0, not at the container's y of 40.
    EXPECT_EQ(view->collectionView()->frame(), ui::Rect(0, 0, 320, 300));
    view->setNormalizedScrollPosition(1);
    // With two elements one 320-wide page each, position 1 is the last page: (2 - 1) * 320 = 320.
    EXPECT_DOUBLE_EQ(view->collectionView()->contentOffset().x, 320);
    auto bar = bottom.lock();
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->playPauseButton(), nullptr);
    ASSERT_NE(bar->closeButton()->image(), nullptr);
    EXPECT_EQ(bar->closeButton()->image()->name(), "lukkBar");
}

} // namespace
