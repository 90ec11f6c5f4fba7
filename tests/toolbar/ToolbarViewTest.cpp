/*
 * Checks the toolbar's tabs: their layout and images, selection by tap, by forwarded tap and by
 * index, the info panel kept across tab changes, the return to the radio tab after Speak Up
 * content closes, and the heights given to hosted panels. Most tests build a ToolbarRig on the
 * fixture's manual run loop and move its virtual clock with loop->advance, so animations and
 * timers end or fire at known moments. The log capture counts "Loading tab" lines to tell whether
 * a tab was rebuilt.
 */
#include "ToolbarFixture.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "toolbar/KRToolbarButtonView.hpp"
#include "toolbar/KRToolbarInfoPanel.hpp"
#include "ui/Label.hpp"

#include <gtest/gtest.h>

namespace {

// A News context that carries the program name both in the program field and in
// contentDict["programName"].
std::shared_ptr<KRInfoPanelContext> newsContext(const std::string& program) {
    auto context = std::make_shared<KRInfoPanelContext>();
    context->elementType = "News";
    context->program = program;
    context->contentDict["programName"] = program;
    return context;
}

class ToolbarViewTest : public ::testing::Test {
protected:
    platform::ScopedManualRunLoop loop;
    platform::LogCapture log;
};

// On a 375-point screen each of the four tabs is 375 / 4 = 93.75 wide, but the x positions step by
// whole points: 0, 93, 186, 279, that is, the index times 93.
TEST_F(ToolbarViewTest, TabsStandOnWholePointsWithTheirIconsAndTitles) {
    ui::ScopedScreen phone{{375, 667}};
    auto toolbar = ui::make<KRToolbarView>(ui::Rect(0, 0, 375, 64));
    const auto& tabs = toolbar->buttons();
    ASSERT_EQ(tabs.size(), 4u);
    const double xs[] = {0, 93, 186, 279};
    const char* titles[] = {"Radio", "Podcast", "Rezaz", "Om"};
    const char* icons[] = {"studioGrey", "podcastGrey", "speakUpGrey", "aboutGrey"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs[i]->tag(), i);
        EXPECT_DOUBLE_EQ(tabs[i]->frame().x(), xs[i]);
        EXPECT_DOUBLE_EQ(tabs[i]->frame().width(), 93.75);
        EXPECT_EQ(tabs[i]->titleLabel()->text(), titles[i]);
        EXPECT_EQ(tabs[i]->titleLabel()->frame(), ui::Rect(0, 44, 93.75, 20));
        ASSERT_TRUE(tabs[i]->iconImageView()->image());
        EXPECT_EQ(tabs[i]->iconImageView()->image()->name(), icons[i]);
    }
    // No tab starts selected. Selecting Podcast turns its icon and title white, while unselected
    // titles stay at white(0.733).
    EXPECT_EQ(toolbar->selectedIndex(), -1);
    toolbar->selectButtonIndex(KRToolbarView::PodcastTab);
    EXPECT_EQ(tabs[1]->iconImageView()->image()->name(), "podcastWhite");
    EXPECT_EQ(tabs[1]->titleLabel()->textColor(), ui::Color::whiteColor());
    EXPECT_EQ(tabs[0]->titleLabel()->textColor(), ui::Color::white(0.733));
}

TEST_F(ToolbarViewTest, ATabTapSelectsItsTabAndTheSelectedTabIsNotRebuilt) {
    ToolbarRig rig(*loop);
    // The toolbar is forced to the top and given a second to settle before the point is converted.
    // Then 0.6 x 320 = 192 falls in the third 80-point tab, Speak Up.
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    rig.touches->tap(rig.toolbar->convertPointTo({rig.width * 0.6, 30}, rig.holder.get()));
    EXPECT_EQ(rig.toolbar->selectedIndex(), KRToolbarView::SpeakUpTab);
    auto panel = rig.toolbar->speakUpPanel();
    // Selecting the tab that is already selected must keep the same panel and must add no "Loading
    // tab" line.
    const size_t loads = log.count("Loading tab");
    rig.toolbar->selectButtonIndex(KRToolbarView::SpeakUpTab);
    EXPECT_EQ(rig.toolbar->speakUpPanel(), panel);
    EXPECT_EQ(log.count("Loading tab"), loads);
}

TEST_F(ToolbarViewTest, ForwardedTapsPickTheTabUnderThemAndNeverAFifth) {
    struct Case {
        double x;
        int tab;
    };
    // On the 320-point phone, x / 80 picks the tab: 0.74 x 320 = 236.8 gives tab 2, 320 and 400
    // clamp to tab 3, and -5 clamps to tab 0.
    for (const Case& c :
         {Case{0, 0}, Case{0.74 * 320, 2}, Case{319.9, 3}, Case{320, 3}, Case{400, 3}, Case{-5, 0}}) {
        SCOPED_TRACE(c.x);
        ToolbarRig rig(*loop);
        rig.toolbar->forwardTapFromDragContainer({c.x, 5});
        EXPECT_EQ(rig.toolbar->selectedIndex(), c.tab);
    }
    ToolbarRig rig(*loop);
    // Once the follow view is scrolled by 12 points, a forwarded tap selects nothing.
    rig.container->followView()->setContentOffset({0, 12});
    rig.toolbar->forwardTapFromDragContainer({20, 5});
    EXPECT_EQ(rig.toolbar->selectedIndex(), -1);
}

TEST_F(ToolbarViewTest, AnIndexOutsideTheTabsDeselectsEveryTabAndShowsNoPanel) {
    ToolbarRig rig(*loop);
    rig.toolbar->selectButtonIndex(KRToolbarView::PodcastTab);
    rig.toolbar->selectButtonIndex(7);
    for (const auto& tab : rig.toolbar->buttons())
        EXPECT_FALSE(tab->isSelected());
    EXPECT_FALSE(rig.toolbar->podcastView());
    EXPECT_FALSE(rig.toolbar->infoPanel());
}

TEST_F(ToolbarViewTest, BackOnTheRadioTabANewInfoPanelShowsTheStoredContextAtOnce) {
    ToolbarRig rig(*loop);
    rig.toolbar->selectButtonIndex(KRToolbarView::RadioTab);
    auto first = rig.toolbar->infoPanel();
    rig.toolbar->updateInfoPanelContext(newsContext("Nyheter"));
    // With the toolbar at the top the first panel locks. Leaving for Podcast must cancel its
    // update, and coming back builds a new panel that already holds the stored Nyheter context and
    // its sections and is the follow view's content.
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    EXPECT_TRUE(first->locked());

    rig.toolbar->selectButtonIndex(KRToolbarView::PodcastTab);
    EXPECT_TRUE(first->cancelUpdate());
    rig.toolbar->selectButtonIndex(KRToolbarView::RadioTab);
    auto second = rig.toolbar->infoPanel();
    ASSERT_NE(second, first);
    ASSERT_TRUE(second->context());
    EXPECT_EQ(second->context()->program, "Nyheter");
    EXPECT_FALSE(second->sections().empty());
    EXPECT_EQ(rig.container->followView()->contentView(), second);
}

TEST_F(ToolbarViewTest, ClosingOnTheSpeakUpTabEndsEditingAndReturnsToRadioAfterThreeSeconds) {
    ToolbarRig rig(*loop);
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    rig.toolbar->selectButtonIndex(KRToolbarView::SpeakUpTab);
    auto speakUp = rig.lastPanel;
    // Closing the drag area resigns the panel's responders once the snap ends. The switch to Radio
    // must then fire between 0.01 before and 0.01 after AutoSwitchDelay, and it drops the Speak Up
    // panel.
    rig.container->closeDragArea();
    loop->advance(KRDragContainer::SnapDuration);
    EXPECT_EQ(speakUp->resigned, 1);
    loop->advance(KRToolbarView::AutoSwitchDelay - 0.01);
    EXPECT_EQ(rig.toolbar->selectedIndex(), KRToolbarView::SpeakUpTab);
    loop->advance(0.02);
    EXPECT_EQ(rig.toolbar->selectedIndex(), KRToolbarView::RadioTab);
    EXPECT_FALSE(rig.toolbar->speakUpPanel());
}

TEST_F(ToolbarViewTest, ADragOrAnUnsentContributionKeepsTheSpeakUpTab) {
    {
        ToolbarRig rig(*loop);
        rig.toolbar->selectButtonIndex(KRToolbarView::SpeakUpTab);
        rig.toolbar->closeContent();
        loop->advance(1);
        // Five points below the strip's top, so the drag starts on the strip.
        const double y = rig.stripY() + 5;
        rig.touches->drag({20, y}, {20, y - 20}); // a drag begins: the return is off
        loop->advance(KRToolbarView::AutoSwitchDelay);
        EXPECT_EQ(rig.toolbar->selectedIndex(), KRToolbarView::SpeakUpTab);
    }
    ToolbarRig rig(*loop);
    // usePanels(0, true) gives panels that report an unsent contribution, and that must keep both
    // the tab and the same panel past the delay.
    rig.usePanels(0, true);
    rig.toolbar->selectButtonIndex(KRToolbarView::SpeakUpTab);
    auto panel = rig.toolbar->speakUpPanel();
    rig.toolbar->closeContent();
    loop->advance(KRToolbarView::AutoSwitchDelay);
    EXPECT_EQ(rig.toolbar->selectedIndex(), KRToolbarView::SpeakUpTab);
    EXPECT_EQ(rig.toolbar->speakUpPanel(), panel);
}

TEST_F(ToolbarViewTest, ASpeakUpPanelAskingForNoHeightGetsTheScreenLessTheBar) {
    struct Case {
        bool tablet;
        double height;
    };
    // The expected heights are the screen height less a fixed amount: 568 - 256 = 312 on the phone
    // and 1024 - 492 = 532 on the tablet.
    for (const Case& c : {Case{false, 568 - 256}, Case{true, 1024 - 492}}) {
        ToolbarRig rig(*loop, c.tablet);
        rig.toolbar->selectButtonIndex(KRToolbarView::SpeakUpTab);
        auto speakUp = rig.lastPanel;
        EXPECT_DOUBLE_EQ(speakUp->frame().height(), c.height);
        EXPECT_EQ(rig.container->followView()->contentView(), speakUp);
        // The panel's scroll block moves the follow view's content offset to the asked position
        // once a second has passed.
        speakUp->scrollTo(124);
        loop->advance(1);
        EXPECT_DOUBLE_EQ(rig.container->followView()->contentOffset().y, 124);
    }
}

TEST_F(ToolbarViewTest, APodcastPanelKeepsRoomBelowItsContent) {
    ToolbarRig rig(*loop);
    rig.usePanels(300, false);
    rig.container->forceToolbarToTop({});
    loop->advance(1);
    rig.toolbar->selectButtonIndex(KRToolbarView::PodcastTab);
    auto podcast = rig.toolbar->podcastView()->panelView();
    // The panel frame adds PodcastBottomMargin to the 300 asked for, while the content size is
    // only the bar height plus 300.
    EXPECT_DOUBLE_EQ(podcast->frame().height(), 300 + KRToolbarView::PodcastBottomMargin);
    EXPECT_DOUBLE_EQ(rig.container->followView()->contentSize().height, KRToolbarView::Height + 300);
}

} // namespace
