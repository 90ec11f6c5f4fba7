/*
 * Checks three horizontal timeline scrollers that share one TestTimeline model and are linked
 * through KRSynchronizedScrollManager. The content band pages by 320, the strip holds
 * variable-width thumbnails, and the titles band holds titles. Each converts its content offset to
 * a normalised position (element index plus fraction) and back. When one moves, the manager passes
 * that position to the others. The constructor wires all three, and the screen is fixed at
 * 320x568.
 */
#include "TimelineFixture.hpp"
#include "mainscreen/timeline/KRContentCell.hpp"
#include "mainscreen/timeline/KRContentContainerView.hpp"
#include "mainscreen/timeline/KRContentTitleView.hpp"
#include "mainscreen/timeline/KRSynchronizedScrollManager.hpp"
#include "mainscreen/timeline/KRTimelineContainerView.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "ui/Screen.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

class ScrollersTest : public ::testing::Test {
protected:
    // The model is set before configure. Every scroller gets the manager as its delegate and is
    // registered with it, so a scroll on any one reaches the manager and the manager can move the
    // rest.
    ScrollersTest() {
        model->setElements({"a", "b", "c"});
        content->setModel(model);
        strip->setModel(model);
        titles->setModel(model);
        content->configure();
        strip->configure();
        titles->configure();
        for (auto* view :
             {static_cast<KRTimelineScroller*>(content.get()), static_cast<KRTimelineScroller*>(strip.get()),
              static_cast<KRTimelineScroller*>(titles.get())})
            view->setSynchonizedScrollDelegate(manager);
        manager->addScroller(content);
        manager->addScroller(strip);
        manager->addScroller(titles);
    }

    platform::ScopedManualRunLoop loop;
    ui::ScopedScreen screen{{320, 568}};
    std::shared_ptr<TestTimeline> model = std::make_shared<TestTimeline>();
    std::shared_ptr<KRContentContainerView> content = KRContentContainerView::fromLayout({0, 0, 320, 300});
    std::shared_ptr<KRTimelineContainerView> strip = KRTimelineContainerView::fromLayout({0, 300, 320, 77});
    std::shared_ptr<KRContentTitleView> titles = KRContentTitleView::fromLayout({0, 400, 320, 60});
    std::shared_ptr<KRSynchronizedScrollManager> manager = std::make_shared<KRSynchronizedScrollManager>();
};

// With widths 100, 120 and 80, offsets 20 to 140 span thumbnail 1's 120 for positions 0 to 1, and
// 140 to 220 span thumbnail 2's 80 for 1 to 2. For example, 180 is 40 of 80, giving 1.5. Offset 0
// is 20 short of 20, counted against thumbnail 0's 100, giving -0.2. 1000 stops at 3, the element
// count.
TEST_F(ScrollersTest, StripPositionsFollowTheRightEdgeAmongThumbnails) {
    model->widths = {100, 120, 80};
    const struct {
        double offset;
        double position;
    } cases[] = {{0, -0.2}, {20, 0}, {80, 0.5}, {140, 1}, {180, 1.5}, {220, 2}, {1000, 3}};
    for (const auto& c : cases)
        EXPECT_NEAR(strip->normalisedScrollPosition(c.offset), c.position, 1e-9) << c.offset;
    EXPECT_DOUBLE_EQ(strip->scrollPositionFromNormalized(1.5), 180);
    // The inverse maps -0.2 to 0, not back to the offset 0 that produced it above. With no widths,
    // -1 comes back unchanged.
    EXPECT_DOUBLE_EQ(strip->scrollPositionFromNormalized(-0.2), 0);
    EXPECT_DOUBLE_EQ(strip->scrollPositionFromNormalized(2), 220);

    model->widths.clear();
    EXPECT_DOUBLE_EQ(strip->scrollPositionFromNormalized(-1), -1);
}

// Setting the content offset to page 2 moves the other scrollers to position 2. shouldNotify being
// true afterwards shows the echo guard is released, so the strip's later move propagates back.
// Titles advance 400 per element here: 800 at 2, 200 at 0.5.
TEST_F(ScrollersTest, MovingOneScrollerMovesTheOthersWithoutEcho) {
    content->collectionView()->setContentOffset({2 * 320, 0});
    EXPECT_DOUBLE_EQ(strip->collectionView()->contentOffset().x, 220); // right edge at the end of thumbnail 2
    EXPECT_DOUBLE_EQ(titles->collectionView()->contentOffset().x, 800);
    EXPECT_TRUE(manager->shouldNotify());

    strip->collectionView()->setContentOffset({70, 0}); // halfway into thumbnail 1
    EXPECT_DOUBLE_EQ(content->collectionView()->contentOffset().x, 160);
    EXPECT_DOUBLE_EQ(titles->collectionView()->contentOffset().x, 200);
}

// The page width is zero, yet position 0 is reported at offset 0 and an offset of 50 yields a
// number.
TEST_F(ScrollersTest, ABandWithoutWidthReportsAPlaceNotNaN) {
    auto empty = KRContentContainerView::fromLayout({0, 0, 0, 0});
    empty->setModel(model);
    empty->configure();
    EXPECT_EQ(empty->normalisedScrollPosition(0), 0);
    EXPECT_FALSE(std::isnan(empty->normalisedScrollPosition(50)));
}

// With five pages and a drag at 2.4: velocity 0.5 rests on 2, 1.2 goes on to 3, and -0.1 falls
// back to 1. At 2.5 with no velocity it rounds to 3. Results stay within 0 and 4. Only a drag
// ending before the start (-10) asks for history, once, and its target is pulled back to 0 or
// beyond.
TEST_F(ScrollersTest, ContentBandPagesByVelocityAndStaysInsideTheBand) {
    model->setElements({"a", "b", "c", "d", "e"});
    int history = 0;
    content->onRequestHistoryContent = [&] { ++history; };
    const struct {
        double position;
        double velocity;
        double page;
    } cases[] = {{2.4, 0.5, 2}, {2.4, 1.2, 3}, {2.4, -0.1, 1}, {2.5, 0, 3}, {0.2, -2, 0}, {4, 3, 4}};
    for (const auto& c : cases) {
        content->collectionView()->setContentOffset({c.position * 320, 0});
        ui::Point target{c.position * 320, 0};
        content->scrollViewWillEndDragging(*content->collectionView(), {c.velocity, 0}, target);
        EXPECT_DOUBLE_EQ(target.x, c.page * 320) << c.position << " " << c.velocity;
    }
    EXPECT_EQ(history, 0);
    ui::Point target{-10, 0};
    content->scrollViewWillEndDragging(*content->collectionView(), {-1, 0}, target);
    EXPECT_EQ(history, 1);
    EXPECT_GE(target.x, 0);
}

// modelWillUpdate records the key at position 3, "d". Two elements inserted in front move "d" to
// index 5, and modelDidUpdate restores it there. When focused on the last element, the view
// instead follows the new last element, index 13, after its animated move ends, and the strip
// follows.
TEST_F(ScrollersTest, AReloadKeepsTheFocusedElement) {
    platform::LogCapture log;
    model->setElements({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    content->setNormalizedScrollPosition(3);
    content->modelWillUpdate();
    EXPECT_EQ(content->currentElementKey(), "d");
    model->setElements({"y", "z", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    content->modelDidUpdate();
    EXPECT_DOUBLE_EQ(content->normalisedScrollPosition(content->collectionView()->contentOffset().x), 5);
    EXPECT_TRUE(log.contains("Key position found at index 5"));

    content->setNormalizedScrollPosition(11);
    content->modelWillUpdate();
    EXPECT_TRUE(content->isFocusedOnLastElement());
    model->setElements({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"});
    content->modelDidUpdate();
    loop->advance(1); // the animated move ends
    EXPECT_DOUBLE_EQ(content->collectionView()->contentOffset().x, 13 * 320);
    EXPECT_DOUBLE_EQ(strip->normalisedScrollPosition(strip->collectionView()->contentOffset().x), 13);
}

// A target of 150 with no velocity settles at 120. A target of -30, before the start, asks for
// history once and starts the spinner. Its y of 38.5 is half the strip's 77 height.
// didUpdateContent stops the spinner.
TEST_F(ScrollersTest, AStripDragEndingAtTheStartShowsTheSpinnerAndAsksOnce) {
    int history = 0;
    strip->onRequestHistoryContent = [&] { ++history; };
    ui::Point target{150, 0};
    strip->scrollViewWillEndDragging(*strip->collectionView(), {0, 0}, target);
    EXPECT_EQ(history, 0);
    EXPECT_DOUBLE_EQ(target.x, 120); // position 1.3 rests on 1: the right edge at thumbnail 1's end
    target = {-30, 0};
    strip->scrollViewWillEndDragging(*strip->collectionView(), {0, 0}, target);
    EXPECT_EQ(history, 1);
    ASSERT_TRUE(strip->activityIndicator());
    EXPECT_TRUE(strip->activityIndicator()->isAnimating());
    EXPECT_EQ(strip->activityIndicator()->center(), (ui::Point{190, 38.5}));
    strip->didUpdateContent();
    EXPECT_FALSE(strip->activityIndicator()->isAnimating());
}

TEST_F(ScrollersTest, TheThumbnailAtTheRightEdgeIsHighlighted) {
    strip->collectionView()->layoutIfNeeded();
    strip->setNormalizedScrollPosition(1.5); // thumbnail 1 ends half a width left of the edge
    auto highlight = [&](int item) {
        auto cell = std::dynamic_pointer_cast<KRContentCell>(strip->collectionView()->cellForItem({0, item}));
        return cell ? static_cast<HighlightRecorder&>(*cell->content()).highlight : -2;
    };
    EXPECT_DOUBLE_EQ(highlight(1), 0.5);
    EXPECT_DOUBLE_EQ(highlight(2), 0.5);
    EXPECT_DOUBLE_EQ(highlight(0), 0);
}

// With no elements, scrolling to the end and a fast fling both leave the offset and target at 0.
TEST_F(ScrollersTest, AnEmptyTimelineMovesNothing) {
    model->setElements({});
    content->scrollToEndAnimated(true);
    EXPECT_EQ(content->collectionView()->contentOffset().x, 0);
    ui::Point target{0, 0};
    content->scrollViewWillEndDragging(*content->collectionView(), {2, 0}, target);
    EXPECT_EQ(target.x, 0);
}

} // namespace
