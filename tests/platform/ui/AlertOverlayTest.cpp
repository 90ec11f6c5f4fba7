// Alerts drawn over the key window: the box and its buttons, taps on them and under the cover, the
// queue of alerts shown one after the other, and the keyboard's answers.

#include "ui/AlertOverlay.hpp"

#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "ui/AlertView.hpp"
#include "ui/Button.hpp"
#include "ui/Label.hpp"
#include "ui/TouchDriver.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

using namespace ui;

// Counts touchesBegan calls, so a test can prove that no touch reached the screen under the
// alert's cover.
struct TouchCountingView : View {
    using View::View;
    int touches = 0;
    void touchesBegan(const Touch&) override { ++touches; }
};

Point middleOf(const View& view) {
    // Converts the bounds to window coordinates, since nullptr is the target, so a tap at the
    // centre lands on the view wherever it is nested.
    return view.convertRectTo(view.bounds(), nullptr).center();
}

// Edges may touch: a rect contains itself.
bool contains(const Rect& outer, const Rect& inner) {
    return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
           outer.maxY() >= inner.maxY();
}

// Each test starts with a 320x568 key window holding a touch-counting screen and a full-window
// button that counts taps. TearDown dismisses every alert through the static
// AlertView::dismissAll, so that a queued alert cannot carry over into the next test.
class AlertOverlayTest : public ::testing::Test {
protected:
    void SetUp() override { makeWindow({320, 568}); }
    void TearDown() override { AlertView::dismissAll(); }

    // Called again by tests that need another window size; it replaces the window and its views,
    // then runs the loop's pending work before the test goes on.
    void makeWindow(Size size) {
        window = make<Window>(Rect({0, 0}, size));
        window->makeKeyWindow();
        screen = make<TouchCountingView>(window->bounds());
        window->addSubview(screen);
        underButton = make<Button>(Rect(0, 0, size.width, size.height));
        underButton->addAction(ControlEvent::TouchUpInside, [this](Control&) { ++underTaps; });
        screen->addSubview(underButton);
        loop->runUntilIdle();
    }

    // Each button's block records "title:button" in chosen, so a test can check which block ran
    // and in what order. Passing nullptr as cancel gives no cancel button. The cancel is set
    // before the others, so index 0 is the cancel whenever there is one.
    std::shared_ptr<AlertView> alert(const std::string& title, const std::string& message,
                                     const std::vector<std::string>& others, const char* cancel = "Avbryt") {
        auto a = std::make_shared<AlertView>(title, message);
        if (cancel)
            a->setCancelButton(cancel, [this, title, cancel] { chosen.push_back(title + ":" + cancel); });
        for (const auto& other : others)
            a->addButton(other, [this, title, other] { chosen.push_back(title + ":" + other); });
        return a;
    }

    void tap(Point at) {
        // The driver sends the tap through the window on the manual loop; runUntilIdle then lets
        // anything the tap queued finish before checks run.
        TouchDriver driver(window, &*loop);
        driver.tap(at);
        loop->runUntilIdle();
    }

    // Taps the button of the alert on screen; false when none shows.
    bool answer(size_t index) {
        // buttonForIndex is called before tapping, so a missing overlay or index gives false
        // instead of a tap at an undefined point.
        auto overlay = AlertOverlay::current();
        if (!overlay || !overlay->buttonForIndex(index)) return false;
        tap(middleOf(*overlay->buttonForIndex(index)));
        return true;
    }
    std::string titleOnScreen() const {
        auto overlay = AlertOverlay::current();
        return overlay ? overlay->titleLabel().text() : "(none)";
    }

    platform::ScopedManualRunLoop loop;
    std::shared_ptr<Window> window;
    std::shared_ptr<TouchCountingView> screen;
    std::shared_ptr<Button> underButton;
    int underTaps = 0;
    std::vector<std::string> chosen;
};

TEST_F(AlertOverlayTest, TheBoxIsCentredWithItsTextAndButtonsPlacedAsOnAPhone) {
    struct Case {
        Size window;
        std::vector<std::string> others;
        bool cancel;
        bool stacked;
    };
    // stacked says whether the buttons are expected one above the other: with three buttons, or
    // when a title is too wide for half the box.
    const Case cases[] = {
        {{320, 568}, {}, true, false},                       // one button across the box
        {{320, 568}, {"Gå til podcasts"}, true, false},      // cancel left, the other right (smaller)
        {{768, 1024}, {"Spill av", "Last ned"}, true, true}, // three stacked, cancel last
        {{320, 568}, {"Ja", "Nei"}, false, false},           // two without cancel, in order
        {{320, 568}, {"En altfor lang knappetittel her"}, true, true}, // too wide for half the box
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others.size());
        makeWindow(c.window);
        auto a = alert("Leter etter nettverk",
                       "En internett-tilkobling er nødvendig for å streame direktesendt radio", c.others,
                       c.cancel ? "Ok" : nullptr);
        a->show();
        loop->runUntilIdle();
        auto overlay = AlertOverlay::current();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->frame(), window->bounds()) << "the cover fills the window";
        // The overlay must be the window's last subview, drawn above everything else.
        EXPECT_EQ(window->subviews().back(), overlay);
        const Rect box = overlay->box().frame();
        EXPECT_NEAR(box.center().x, c.window.width / 2, 1);
        EXPECT_NEAR(box.center().y, c.window.height / 2, 1);
        EXPECT_DOUBLE_EQ(box.width(), AlertOverlay::BoxWidth);
        EXPECT_EQ(overlay->titleLabel().text(), "Leter etter nettverk");
        EXPECT_EQ(overlay->messageLabel().text(), a->message());
        // A message more than 1.5 lines of its font tall has wrapped.
        EXPECT_GT(overlay->messageLabel().frame().height(), overlay->messageLabel().font().size() * 1.5)
            << "the message wraps";
        EXPECT_EQ(overlay->isStacked(), c.stacked);

        const Rect message = overlay->messageLabel().frame();
        // The half-point slack allows for rounding between the title's bottom and the message's
        // top.
        EXPECT_GT(message.minY(), overlay->titleLabel().frame().maxY() - 0.5);
        std::vector<Rect> frames;
        for (size_t i = 0; i < a->buttons().size(); ++i) {
            auto button = overlay->buttonForIndex(i);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->currentTitle(), a->buttons()[i].title);
            frames.push_back(button->frame());
            // Button frames are in the box's coordinates, so they are tested against the box's
            // size placed at the origin.
            EXPECT_TRUE(contains(Rect({0, 0}, box.size), button->frame())) << "inside the box";
            EXPECT_GE(button->frame().minY(), message.maxY()) << "under the message";
        }
        for (size_t i = 0; i < frames.size(); ++i)
            for (size_t j = i + 1; j < frames.size(); ++j)
                EXPECT_TRUE(frames[i].intersection(frames[j]).isEmpty()) << i << " and " << j;
        if (c.cancel && frames.size() == 2 && !c.stacked) {
            EXPECT_LT(frames[0].x(), frames[1].x()) << "cancel on the left";
        }
        // In stacked layouts the cancel (index 0) has the greatest y, which puts it at the bottom.
        if (c.cancel && c.stacked) {
            EXPECT_GT(frames[0].y(), frames.back().y()) << "cancel at the bottom";
        }
        if (!c.cancel) {
            EXPECT_LT(frames[0].x(), frames[1].x());
        }
        AlertView::dismissAll();
        EXPECT_EQ(overlay->superview(), nullptr);
    }
}

TEST_F(AlertOverlayTest, AMessageTooLongForTheWindowIsCutAndTheButtonsStayOnScreen) {
    std::string message;
    for (int i = 0; i < 200; ++i)
        message += "Meldingen fortsetter. ";
    // 200 repeats make a message of thousands of characters; the box must still fit inside the
    // window, and the message must keep more than one line.
    alert("Feil", message, {"Prøv igjen"})->show();
    loop->runUntilIdle();
    auto overlay = AlertOverlay::current();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(contains(window->bounds(), overlay->box().frame())) << overlay->box().frame().height();
    EXPECT_GT(overlay->messageLabel().numberOfLines(), 1);
}

TEST_F(AlertOverlayTest, ATapOnAButtonRunsItsBlockOnceAndTakesTheAlertAway) {
    auto a = alert("Leter etter nettverk", "Ingen nettverk", {"Gå til podcasts"}, "Ok");
    a->show();
    loop->runUntilIdle();
    auto overlay = AlertOverlay::current();
    ASSERT_NE(overlay, nullptr);
    // Index 1 is "Gå til podcasts", because the cancel was added first as index 0.
    const Point ok = middleOf(*overlay->buttonForIndex(1));
    tap(ok);
    EXPECT_EQ(chosen, std::vector<std::string>{"Leter etter nettverk:Gå til podcasts"});
    EXPECT_EQ(AlertOverlay::current(), nullptr);
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_FALSE(a->isVisible());
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    // The same point again now reaches the button underneath, since the cover is gone, while the
    // alert's block stays at one run.
    tap(ok);
    EXPECT_EQ(chosen.size(), 1u) << "the block runs once";
    EXPECT_EQ(underTaps, 1) << "with the alert gone the screen takes taps again";
}

TEST_F(AlertOverlayTest, TapsUnderTheCoverNeverReachTheScreen) {
    alert("Rezaz", "Takk for ditt bidrag", {}, "Ok")->show();
    loop->runUntilIdle();
    auto overlay = AlertOverlay::current();
    ASSERT_NE(overlay, nullptr);
    const Rect box = overlay->box().frame();
    // Taps at a window corner, just above the box, on the title, on the message and near the
    // bottom-right corner: none of them may close the alert or pass through.
    for (Point at : {Point{10, 10}, Point{160, box.minY() - 5}, middleOf(overlay->titleLabel()),
                     middleOf(overlay->messageLabel()), Point{310, 560}})
        tap(at);
    EXPECT_EQ(underTaps, 0);
    EXPECT_EQ(screen->touches, 0);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(AlertOverlay::current(), overlay);
}

TEST_F(AlertOverlayTest, AFingerDownWhenTheAlertAppearsDoesNotFinishItsTapUnderIt) {
    Touch touch;
    touch.location = {160, 100};
    // The touch starts before the alert exists; its end comes after the alert is shown, and it
    // must neither finish the tap nor leave the button highlighted.
    window->sendTouch(touch);
    alert("Leter etter nettverk", "", {}, "Ok")->show();
    touch.phase = TouchPhase::Ended;
    window->sendTouch(touch);
    EXPECT_EQ(underTaps, 0);
    EXPECT_FALSE(underButton->isHighlighted());
    EXPECT_TRUE(chosen.empty());
    EXPECT_NE(AlertOverlay::current(), nullptr);
}

TEST_F(AlertOverlayTest, AlertsShownTogetherQueueAndShowOneAfterTheOther) {
    platform::LogCapture log;
    auto first = alert("Første", "", {}, "Ok");
    auto second = alert("Andre", "", {}, "Ok");
    // Answering the first shows a third; the second was waiting before it.
    first->addButton("Mer", [this] {
        chosen.push_back("Første:Mer");
        alert("Tredje", "", {}, "Ok")->show();
    });
    first->show();
    second->show();
    loop->runUntilIdle();
    EXPECT_TRUE(log.contains("Alert: Første"));
    EXPECT_TRUE(log.contains("Alert: Andre"));
    // Both shown alerts count as visible, yet only the first is on screen, and the window holds a
    // single overlay.
    ASSERT_EQ(AlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(titleOnScreen(), "Første");
    EXPECT_EQ(std::count_if(window->subviews().begin(), window->subviews().end(),
                            [](const ViewPtr& v) { return v->className() == "AlertOverlay"; }),
              1);

    // Answering "Mer" brings up "Andre" before "Tredje", because the queue is kept in the order
    // alerts were shown.
    ASSERT_TRUE(answer(1));
    EXPECT_EQ(titleOnScreen(), "Andre");
    ASSERT_TRUE(answer(0));
    EXPECT_EQ(titleOnScreen(), "Tredje");
    ASSERT_TRUE(answer(0));
    EXPECT_EQ(AlertOverlay::current(), nullptr);
    EXPECT_EQ(chosen, (std::vector<std::string>{"Første:Mer", "Andre:Ok", "Tredje:Ok"}));
}

TEST_F(AlertOverlayTest, AnAlertAnsweredInCodeWhileQueuedNeverShows) {
    auto first = alert("Første", "", {}, "Ok");
    auto second = alert("Andre", "", {}, "Ok");
    first->show();
    second->show();
    // Dismissing the queued alert in code takes it out of the queue, so it never appears once the
    // first is dismissed.
    second->dismissWithButtonIndex(0);
    EXPECT_EQ(titleOnScreen(), "Første");
    first->dismissWithButtonIndex(0);
    EXPECT_EQ(AlertOverlay::current(), nullptr);
}

TEST_F(AlertOverlayTest, TheAlertStaysAboveAScreenPresentedAfterIt) {
    alert("Rezaz", "Takk", {}, "Ok")->show();
    auto presented = make<View>(window->bounds());
    window->addSubview(presented);
    loop->runUntilIdle();
    // The overlay is raised back to the front after another view is added to the window.
    EXPECT_EQ(window->subviews().back(), AlertOverlay::current());
}

TEST_F(AlertOverlayTest, EscapeCancelsAndEnterChoosesTheOnlyOtherButton) {
    struct Case {
        std::vector<std::string> others;
        const char* cancel;
        bool escapes;
        std::string enter; // "" when Enter chooses nothing
    };
    // Enter picks the only non-cancel button, or the cancel when there are no others, and picks
    // nothing when there are two others; Escape works only when there is a cancel.
    const Case cases[] = {
        {{"Gå til podcasts"}, "Ok", true, "Gå til podcasts"},
        {{}, "Ok", true, "Ok"},
        {{"Spill av", "Last ned"}, "Avbryt", true, ""},
        {{"Lukk"}, nullptr, false, "Lukk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.others.size());
        chosen.clear();
        alert("A", "", c.others, c.cancel)->show();
        ASSERT_NE(AlertOverlay::current(), nullptr);
        EXPECT_EQ(AlertOverlay::current()->chooseCancel(), c.escapes);
        if (c.escapes) {
            EXPECT_EQ(chosen, std::vector<std::string>{std::string("A:") + c.cancel});
            // Escape took the alert away, so a fresh one is shown to test Enter.
            alert("A", "", c.others, c.cancel)->show();
        }
        chosen.clear();
        ASSERT_NE(AlertOverlay::current(), nullptr);
        EXPECT_EQ(AlertOverlay::current()->chooseDefault(), !c.enter.empty());
        if (!c.enter.empty()) {
            EXPECT_EQ(chosen, std::vector<std::string>{"A:" + c.enter});
        }
        AlertView::dismissAll();
    }
}

// Without a key window the alert is still logged and listed as visible, but no overlay is drawn
// and the window gets no subviews; dismissing it in code empties the list.
TEST(AlertWithoutWindow, IsLoggedAndListedButNotDrawn) {
    platform::ScopedManualRunLoop loop;
    platform::LogCapture log;
    auto bare = make<Window>(Rect(0, 0, 320, 568)); // never made key
    auto a = std::make_shared<AlertView>("Error", "Ingen FTP-bruker");
    a->setCancelButton("Ok");
    a->show();
    EXPECT_TRUE(log.contains("Alert: Error"));
    EXPECT_EQ(AlertView::visibleAlert("Error"), a);
    EXPECT_EQ(AlertOverlay::current(), nullptr);
    EXPECT_TRUE(bare->subviews().empty());
    a->dismissWithButtonIndex(0);
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

} // namespace
