/*
 * Checks that animate changes model values as soon as its block runs, and that the completion
 * fires only after the manual loop passes the delay plus the duration. Each test owns a
 * ScopedManualRunLoop and a 100 by 100 view, and TearDown cancels every animation still tracked.
 * The tests cover a later animation taking over the same property, other properties and views
 * running side by side, zero or negative durations, a view leaving its superview, a completion
 * that starts the next animation, and performWithoutAnimation.
 */
#include "ui/Animation.hpp"

#include "platform/ManualRunLoop.hpp"
#include "ui/View.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace {

using namespace ui;

class Animations : public ::testing::Test {
protected:
    // Runs after each test so that an animation still tracked cannot carry into the next test,
    // whose completions would capture different locals.
    void TearDown() override { cancelAllAnimations(); }
    // Declared before view, so the manual loop exists before the view is made and is destroyed
    // after it.
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<View> view = make<View>(Rect(0, 0, 100, 100));
};

TEST_F(Animations, ValuesAtOnceCompletionAfterDuration) {
    std::optional<bool> finished;
    animate(
        0.35, [&] { view->setAlpha(0); }, [&](bool f) { finished = f; });
    EXPECT_EQ(view->alpha(), 0.0);
    EXPECT_TRUE(isAnimating(view.get(), "alpha"));
    // 0.34 s is just short of the 0.35 s duration, so the completion must still be pending; the
    // further 0.02 s carries the clock past it.
    loop->advance(0.34);
    EXPECT_FALSE(finished);
    loop->advance(0.02);
    EXPECT_EQ(finished, true);
    EXPECT_EQ(pendingAnimationCount(), 0u);
}

TEST_F(Animations, DelayAddsToTheWait) {
    std::optional<bool> finished;
    animate(
        0.3,
        [&] {
            view->setCenter({5, 5});
        },
        [&](bool f) { finished = f; }, {.delay = 0.5});
    EXPECT_EQ(view->center(), (Point{5, 5}));
    // The completion is due at delay plus duration, 0.5 + 0.3 = 0.8 s: 0.7 s falls short and the
    // next 0.11 s passes it.
    loop->advance(0.7);
    EXPECT_FALSE(finished);
    loop->advance(0.11);
    EXPECT_EQ(finished, true);
}

TEST_F(Animations, SamePropertyTakesOverAndEndsTheEarlierAtOnce) {
    std::vector<std::string> events;
    animate(
        0.4, [&] { view->setAlpha(0); }, [&](bool f) { events.push_back(f ? "first done" : "first cut"); });
    loop->advance(0.1);
    animate(
        0.4, [&] { view->setAlpha(1); }, [&](bool f) { events.push_back(f ? "second done" : "second cut"); });
    // The first animation reports false synchronously, inside the second animate call, before the
    // loop has advanced at all.
    EXPECT_EQ(events, (std::vector<std::string>{"first cut"}));
    EXPECT_EQ(view->alpha(), 1.0);
    loop->advance(0.4);
    EXPECT_EQ(events, (std::vector<std::string>{"first cut", "second done"}));
}

TEST_F(Animations, OtherPropertiesAndViewsDoNotInterfere) {
    auto other = make<View>();
    int done = 0;
    animate(
        0.3, [&] { view->setAlpha(0); }, [&](bool f) { done += f; });
    animate(
        0.3, [&] { view->setTransform(Transform::scale(0.9, 0.9)); }, [&](bool f) { done += f; });
    animate(
        0.3, [&] { other->setAlpha(0); }, [&](bool f) { done += f; });
    loop->advance(0.3);
    // Each completion adds its bool, so 3 means all three finished with true and none cut the
    // others short.
    EXPECT_EQ(done, 3);
}

TEST_F(Animations, ZeroDurationAndEmptyBlocksCompleteOnTheNextTurn) {
    std::vector<bool> results;
    animate(
        0, [&] { view->setAlpha(0.2); }, [&](bool f) { results.push_back(f); });
    animate(
        -1, [&] { view->setAlpha(0.3); }, [&](bool f) { results.push_back(f); });
    animate(
        0.5, [] {}, [&](bool f) { results.push_back(f); });
    // Both the zero and the negative duration apply their values at once, so alpha holds the later
    // 0.3. The empty block animates nothing, so its completion waits only for the next turn, not
    // for 0.5 s.
    EXPECT_EQ(view->alpha(), 0.3);
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(isAnimating(view.get(), "alpha"));
    loop->runUntilIdle();
    EXPECT_EQ(results, (std::vector<bool>{true, true, true}));
}

TEST_F(Animations, RemovingTheViewEndsItsAnimations) {
    auto parent = make<View>();
    parent->addSubview(view);
    std::optional<bool> finished;
    animate(
        1,
        [&] {
            view->setFrame({0, 0, 10, 10});
        },
        [&](bool f) { finished = f; });
    view->removeFromSuperview();
    // Removal ends the animation synchronously with false; the loop is never advanced.
    EXPECT_EQ(finished, false);
}

TEST_F(Animations, ACompletionMayStartTheNextStep) {
    std::vector<std::string> steps;
    animate(
        0.4, [&] { view->setAlpha(0); },
        [&](bool) {
            steps.push_back("step 1");
            animate(
                0.4, [&] { view->setAlpha(1); }, [&](bool) { steps.push_back("step 2"); });
        });
    // The first completion starts the second animation, which needs another full 0.4 s before it
    // adds step 2.
    loop->advance(0.4);
    EXPECT_EQ(steps.size(), 1u);
    loop->advance(0.4);
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(Animations, PerformWithoutAnimationIsNotTracked) {
    std::optional<bool> finished;
    animate(
        0.3, [&] { performWithoutAnimation([&] { view->setAlpha(0.5); }); }, [&](bool f) { finished = f; });
    // The change made inside performWithoutAnimation is not tracked, so the outer animation has
    // nothing to run.
    EXPECT_FALSE(isAnimating(view.get(), "alpha"));
    loop->runUntilIdle();
    EXPECT_EQ(finished, true); // nothing animated: done on the next turn
}

} // namespace
