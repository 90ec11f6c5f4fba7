/*
 * Drives tap, pan, swipe and long-press recognizers with TouchDriver and a manual run loop, and
 * logs the state each one reports to its action. TouchLog records the touch callbacks the view
 * itself receives, which shows whether a recognizer cancelled them. The fixture places a 320 by
 * 240 target at the top of a 320 by 480 root, and attach puts a logging recognizer on the target.
 * Other tests cover a delegate's choices, nested recognizers, a Button under a tap recognizer, and
 * cancelsTouchesInView.
 */
#include "platform/ManualRunLoop.hpp"
#include "ui/Button.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/TouchDriver.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ui;

// Indexes the array by the enum's value, so the array must list the six states in the enum's
// order.
std::string name(GestureState s) {
    static const char* names[] = {"possible", "began", "changed", "ended", "cancelled", "failed"};
    return names[static_cast<int>(s)];
}

struct TouchLog : View {
    using View::View;
    std::vector<std::string> events;
    void touchesBegan(const Touch&) override { events.push_back("began"); }
    void touchesEnded(const Touch&) override { events.push_back("ended"); }
    void touchesCancelled(const Touch&) override { events.push_back("cancelled"); }
};

class Gestures : public ::testing::Test {
protected:
    Gestures()
        : driver(root, &*loop) {
        root->addSubview(target);
    }
    template <class R> std::shared_ptr<R> attach(std::vector<std::string>& log) {
        // The action captures log by reference, so log must outlive every gesture the recognizer
        // receives.
        auto r = std::make_shared<R>([&log](GestureRecognizer& g) { log.push_back(name(g.state())); });
        target->addGestureRecognizer(r);
        return r;
    }
    platform::ScopedManualRunLoop loop;
    std::shared_ptr<View> root = make<View>(Rect(0, 0, 320, 480));
    std::shared_ptr<TouchLog> target = make<TouchLog>(Rect(0, 0, 320, 240));
    TouchDriver driver;
};

TEST_F(Gestures, TapEndsOnLiftAndFailsWhenTheFingerTravels) {
    std::vector<std::string> log;
    auto tap = attach<TapGestureRecognizer>(log);
    driver.tap({50, 50});
    // A clean tap reports only ended; there is no began or changed on the way.
    EXPECT_EQ(log, (std::vector<std::string>{"ended"}));
    EXPECT_EQ(tap->locationIn(target.get()), (Point{50, 50}));
    // The tap cancels touches in the view: it saw the start, then a cancel.
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "cancelled"}));
    log.clear();
    // A 30-point move before the lift makes the tap fail, and a failed recognizer calls no action.
    driver.drag({50, 50}, {80, 50});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(tap->state(), GestureState::Failed);
}

TEST_F(Gestures, PanReportsTranslationAndVelocity) {
    std::vector<std::string> log;
    std::vector<Point> translations;
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
        log.push_back(name(g.state()));
        translations.push_back(static_cast<PanGestureRecognizer&>(g).translationIn(target.get()));
    });
    target->addGestureRecognizer(pan);
    // 100 points in 0.5 s: a translation of (0, 100) at the end and a velocity near 200 points per
    // second.
    driver.drag({100, 100}, {100, 200}, 0.5, 10); // 10 points every 0.05 s
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "began");
    EXPECT_EQ(log[1], "changed");
    EXPECT_EQ(log.back(), "ended");
    EXPECT_EQ(translations.back(), (Point{0, 100}));
    EXPECT_NEAR(pan->velocityIn(target.get()).y, 200, 1);
    // Resetting the translation lets the next read start from zero without ending the gesture.
    pan->setTranslation({0, 0}, target.get());
    EXPECT_EQ(pan->translationIn(target.get()), (Point{0, 0}));
}

TEST_F(Gestures, SwipeRecognisesOnlyItsDirectionsAndQuickStrokes) {
    // direction is a bitmask of swipe directions. Every stroke starts at (100, 100) and runs in
    // ten steps, so a case varies only in its end point and its time.
    struct Case {
        unsigned direction;
        Point to;
        double duration;
        bool recognised;
    } cases[] = {
        {SwipeRight, {200, 100}, 0.1, true},           {SwipeRight, {0, 100}, 0.1, false},
        {SwipeLeft | SwipeRight, {0, 100}, 0.1, true}, {SwipeDown, {100, 200}, 0.1, true},
        {SwipeRight, {200, 100}, 2.0, false}, // too slow
        {SwipeRight, {120, 100}, 0.1, false}, // too short
    };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        auto swipe = attach<SwipeGestureRecognizer>(log);
        swipe->setDirection(c.direction);
        driver.drag({100, 100}, c.to, c.duration, 10);
        EXPECT_EQ(log == std::vector<std::string>{"ended"}, c.recognised) << c.direction << " " << c.to.x;
        // Removed after each case, so the next case sees a single fresh recognizer.
        target->removeGestureRecognizer(swipe.get());
    }
}

TEST_F(Gestures, LongPressBeginsOnTheClockAndFailsWhenMoved) {
    std::vector<std::string> log;
    auto press = attach<LongPressGestureRecognizer>(log);
    driver.down({60, 60});
    // The press begins between 0.49 and 0.51 s after the finger goes down and not before.
    loop->advance(0.49);
    EXPECT_TRUE(log.empty());
    loop->advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"began"}));
    // Once the press has begun, a 2-point move reports changed. The 30-point move below comes
    // before the press begins, so it makes the press fail.
    driver.move({62, 60});
    driver.up();
    EXPECT_EQ(log, (std::vector<std::string>{"began", "changed", "ended"}));

    log.clear();
    driver.down({60, 60});
    driver.move({90, 60});
    loop->advance(1);
    driver.up();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(press->state(), GestureState::Failed);
}

// The delegate's answers are plain flags, so a test can flip them between drags.
struct Answers : GestureRecognizerDelegate {
    bool receive = true;
    bool together = false;
    bool shouldReceiveTouch(GestureRecognizer&, const Touch&) override { return receive; }
    bool shouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) override { return together; }
};

TEST_F(Gestures, DelegateDecidesTouchesAndSimultaneity) {
    auto answers = std::make_shared<Answers>();
    std::vector<std::string> tapLog, panLog;
    auto outer = make<View>(Rect(0, 0, 320, 480));
    root->addSubview(outer);
    outer->addSubview(target);
    auto pan = std::make_shared<PanGestureRecognizer>(
        [&](GestureRecognizer& g) { panLog.push_back(name(g.state())); });
    auto innerPan = std::make_shared<PanGestureRecognizer>(
        [&](GestureRecognizer& g) { tapLog.push_back(name(g.state())); });
    target->addGestureRecognizer(innerPan);
    outer->addGestureRecognizer(pan);
    pan->setDelegate(answers);

    // With together false, the inner pan on target recognizes the drag and the outer pan fails.
    driver.drag({100, 100}, {100, 150});
    EXPECT_FALSE(tapLog.empty()); // the innermost wins
    EXPECT_TRUE(panLog.empty());
    EXPECT_EQ(pan->state(), GestureState::Failed);

    tapLog.clear();
    // Letting the two run together makes the outer pan report as well, through to ended.
    answers->together = true;
    driver.drag({100, 100}, {100, 150});
    EXPECT_FALSE(tapLog.empty());
    EXPECT_EQ(panLog.back(), "ended");

    panLog.clear();
    answers->receive = false;
    // With receive false, the outer pan is never handed the touch, so it logs nothing.
    driver.drag({100, 100}, {100, 150});
    EXPECT_TRUE(panLog.empty());
}

// The button sits inside target; a tap on it fires its TouchUpInside action, and the tap
// recognizer on target stays silent.
TEST_F(Gestures, ControlKeepsItsTapsFromATapAbove) {
    std::vector<std::string> log;
    attach<TapGestureRecognizer>(log);
    auto button = make<Button>(Rect(10, 10, 100, 40));
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    target->addSubview(button);
    driver.tap({20, 20});
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(log.empty());
    // A drag off the button and a lift outside is no tap.
    driver.drag({20, 20}, {200, 200});
    EXPECT_EQ(taps, 1);
}

TEST_F(Gestures, WithoutCancellingTheViewSeesTheWholeSequence) {
    std::vector<std::string> log;
    auto tap = attach<TapGestureRecognizer>(log);
    // Without cancelling, the view gets ended in place of cancelled while the tap still reports
    // ended.
    tap->setCancelsTouchesInView(false);
    driver.tap({10, 10});
    EXPECT_EQ(target->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(log, (std::vector<std::string>{"ended"}));
}

} // namespace
