/*
 * Lays out four equal tab buttons from kTabs. On each tab change it clears the content view, drops
 * the info, podcast and Speak Up panels and builds the chosen one, while the About panel is made
 * once and kept. Each panel reports the size it wants through a block that calls showPanel, which
 * makes the panel the follow view's content. loadExtendedContent and closeContent open and close
 * the panel, and closeContent also arms the timer whose autoSwitchTab returns to the Radio tab.
 */
#include "toolbar/KRToolbarView.hpp"

#include "platform/Log.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "toolbar/KRDragContainer.hpp"
#include "toolbar/KRFollowView.hpp"
#include "toolbar/KRToolbarAboutPanel.hpp"
#include "toolbar/KRToolbarButtonView.hpp"
#include "toolbar/KRToolbarInfoPanel.hpp"
#include "toolbar/KRToolbarPodcastHost.hpp"
#include "toolbar/KRToolbarSpeakUpHost.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>

namespace {

struct TabSpec {
    const char* title;
    const char* icon;
};
// Each button's tag, and so the tab its tap selects, is its position in this table.
constexpr TabSpec kTabs[KRToolbarView::TabCount] = {
    {"Radio", "studio"}, {"Podcast", "podcast"}, {"Rezaz", "speakUp"}, {"Om", "about"}};

} // namespace

KRToolbarView::KRToolbarView(const ui::Rect& frame)
    : View(frame) {
    setBackgroundColor(ui::Color::black());
    configureButtons();
    addGestureRecognizer(
        std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& r) { swipeDown(r); }));
}

std::weak_ptr<KRToolbarView> KRToolbarView::weakSelf() {
    return std::static_pointer_cast<KRToolbarView>(sharedPtr());
}

void KRToolbarView::configureButtons() {
    // Starting at -1 keeps the first selectButtonIndex, even of tab 0, from being skipped as a
    // repeat.
    selectedIndex_ = -1;
    layoutXpos_ = 0;
    const double width = frame().width() * 0.25;
    buttons_.clear();
    buttons_.reserve(TabCount);
    for (const TabSpec& tab : kTabs)
        addButtonWithTitle(tab.title, tab.icon, layoutXpos_, width);
}

void KRToolbarView::addButtonWithTitle(const std::string& title, const std::string& icon, double x,
                                       double width) {
    auto button = ui::make<KRToolbarButtonView>(ui::Rect(x, 0, width, frame().height()));
    button->configureWithImageName(icon, title);
    addSubview(button);
    buttons_.push_back(button);
    button->setTag(buttonCount_);
    const int tag = buttonCount_;
    // The toolbar owns its tabs, so a tab's block never outlives it.
    button->setOnTap([this, tag] {
        selectButtonIndex(tag);
        KRAdManager::actionCompleted();
    });
    // Whole points, so that the tabs of a 375-point bar start at 0, 93, 186 and 279.
    layoutXpos_ = std::floor(layoutXpos_ + width);
    ++buttonCount_;
}

void KRToolbarView::selectButtonIndex(int index) {
    // A tap on the tab already shown rebuilds nothing.
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    for (const auto& button : buttons_)
        button->setSelected(button->tag() == index);
    if (toolbarContentView_) {
        auto subviews = toolbarContentView_->subviews();
        for (const auto& view : subviews)
            view->removeFromSuperview();
    }
    platform::logf("Loading tab: %d", index);
    // A pending update of the old info panel is cancelled before the panel is dropped; the About
    // panel is kept.
    if (infoPanel_) infoPanel_->setCancelUpdate(true);
    infoPanel_.reset();
    podcastView_.reset();
    speakUpPanel_.reset();
    switch (index) {
    case RadioTab:
        addInfoView();
        break;
    case PodcastTab:
        addPodcastView();
        break;
    case SpeakUpTab:
        addSpeakUpView();
        break;
    case AboutTab:
        addAboutView();
        break;
    default:
        break;
    }
}

ui::Rect KRToolbarView::panelFrame() const {
    // The frame is 0 high until setToolbarContentView has run.
    double height = toolbarContentView_ ? toolbarContentView_->frame().height() : 0;
    return {0, 0, frame().width(), height};
}

void KRToolbarView::showPanel(const ui::ViewPtr& panel, double width, double height, double bottomMargin) {
    panel->setFrame({0, 0, width, height});
    if (auto follow = parentContentView_.lock()) follow->setContent(panel, bottomMargin);
}

KRToolbarPanel::SizeUpdated KRToolbarView::showAtSize(const ui::ViewPtr& panel) {
    auto weak = weakSelf();
    // Both are held weakly: the panel stores this block, so a strong hold would keep the panel
    // alive through itself, and a dropped panel's reports are ignored.
    std::weak_ptr<View> shown = panel;
    return [weak, shown](double width, double height) {
        auto self = weak.lock();
        auto view = shown.lock();
        if (self && view) self->showPanel(view, width, height, 0);
    };
}

void KRToolbarView::addInfoView() {
    if (!infoPanel_) {
        infoPanel_ = ui::make<KRToolbarInfoPanel>(panelFrame());
        infoPanel_->setBackgroundColor(ui::Color::clear());
        infoPanel_->setSizeUpdated(showAtSize(infoPanel_));
    }
    // Without an element the panel is built but left unprepared until updateInfoPanelContext
    // supplies one.
    if (!context_) return;
    infoPanel_->prepareForContext(context_);
    // If the container is already open, extended content loads at once unless the panel is locked.
    if (panelOpen_ && !infoPanel_->locked()) infoPanel_->loadExtendedContent();
}

void KRToolbarView::addPodcastView() {
    platform::log("-->Adding podcast view");
    podcastView_ =
        podcastMaker_ ? podcastMaker_(panelFrame()) : std::make_shared<KRToolbarPodcastHost>(panelFrame());
    auto weak = weakSelf();
    std::weak_ptr<KRToolbarPanel> panel = podcastView_;
    podcastView_->setSizeUpdated([weak, panel](double width, double height) {
        auto self = weak.lock();
        auto shown = panel.lock();
        if (!self || !shown) return;
        platform::logf("-->Podcast size {%g, %g}", width, height);
        self->layoutIfNeeded();
        // A 400-point panel gets a 720-point frame with 320 points kept below its content.
        self->showPanel(shown->panelView(), width, height + PodcastBottomMargin, PodcastBottomMargin);
        // The owner is passed on each size report, so a panel built before setOwnerViewController
        // still receives it.
        shown->setOwnerViewController(self->ownerViewController_.lock());
    });
    podcastView_->setRequestCloseBlock([weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto container = self->dragContainer_.lock()) container->closeDragArea();
    });
    // The blocks are set first, so a size reported during prepareForContext is shown; the context
    // may be null.
    podcastView_->prepareForContext(context_);
}

void KRToolbarView::addSpeakUpView() {
    if (!speakUpPanel_) {
        speakUpPanel_ = speakUpMaker_ ? speakUpMaker_(panelFrame())
                                      : std::make_shared<KRToolbarSpeakUpHost>(panelFrame());
        speakUpPanel_->setOwnerViewController(ownerViewController_.lock());
        auto weak = weakSelf();
        std::weak_ptr<KRToolbarPanel> panel = speakUpPanel_;
        speakUpPanel_->setSizeUpdated([weak, panel](double width, double height) {
            auto self = weak.lock();
            auto shown = panel.lock();
            if (!self || !shown) return;
            // A height of 0 means fill the screen less a reserve: an 812-point phone screen gives
            // 812 - 256 = 556.
            if (height == 0) {
                const bool tablet = ui::isTablet();
                height =
                    ui::Screen::main().bounds().height() - (tablet ? TabletSpeakUpReserve : SpeakUpReserve);
            }
            self->showPanel(shown->panelView(), width, height, 0);
        });
        speakUpPanel_->setScrollToVerticalPosition([weak](double y) {
            auto self = weak.lock();
            if (!self) return;
            if (auto follow = self->parentContentView_.lock()) follow->setContentOffset({0, y}, true);
        });
        if (auto follow = parentContentView_.lock()) follow->setScrollEnabled(true);
    }
    speakUpPanel_->prepareForContext(context_);
}

void KRToolbarView::addAboutView() {
    // Made once and kept across tab changes; each showing prepares it again with the current
    // element.
    if (!aboutPanel_) {
        aboutPanel_ = ui::make<KRToolbarAboutPanel>(panelFrame());
        aboutPanel_->setSizeUpdated(showAtSize(aboutPanel_));
    }
    aboutPanel_->prepareForContext(context_);
}

void KRToolbarView::forwardTapFromDragContainer(ui::Point point) {
    auto follow = parentContentView_.lock();
    // Taps are ignored while the follow view is scrolled away from the top.
    if (follow && follow->contentOffset().y != 0) return;
    const double width = frame().width();
    if (width <= 0) return;
    // A tap on the right edge itself (x == width) still belongs to the last tab.
    int index = static_cast<int>(std::floor(point.x * TabCount / width));
    // On a 375-point bar, x = 200 gives floor(800 / 375) = 2, the Speak Up tab; a negative x
    // clamps to 0.
    selectButtonIndex(std::clamp(index, 0, TabCount - 1));
    KRAdManager::actionCompleted();
}

void KRToolbarView::swipeDown(ui::GestureRecognizer& recognizer) {
    platform::log("Swipe down");
    if (auto container = dragContainer_.lock()) container->dragContainerMoved(recognizer);
}

void KRToolbarView::updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    context_ = context;
    if (infoPanel_) {
        infoPanel_->prepareForContext(context);
        // Unlike addInfoView, this refreshes a panel locked by loadExtendedContent without loading
        // extended content again.
        if (panelOpen_ && !infoPanel_->locked()) infoPanel_->loadExtendedContent();
    }
    // The Speak Up and About panels get the new element only when they are next shown.
    if (podcastView_) podcastView_->updateWithContext(context);
}

void KRToolbarView::lock() {
    if (infoPanel_) infoPanel_->lock();
}

void KRToolbarView::unlock() {
    if (infoPanel_) infoPanel_->unlock();
}

void KRToolbarView::loadExtendedContent() {
    // Lets an info panel built while the container is open load its extended content at once.
    panelOpen_ = true;
    if (infoPanel_) {
        infoPanel_->loadExtendedContent();
        // Locking after the load stops later context updates from loading it again until
        // closeContent unlocks.
        infoPanel_->lock();
    }
}

void KRToolbarView::closeContent() {
    panelOpen_ = false;
    if (infoPanel_) infoPanel_->unlock();
    if (speakUpPanel_) speakUpPanel_->resignResponders();
    // Restarting the timer means only one return is pending, and it comes 3 s after the latest
    // close.
    cancelAutoSwitch();
    auto weak = weakSelf();
    autoSwitchTimer_ = platform::RunLoop::main().after(AutoSwitchDelay, [weak] {
        if (auto self = weak.lock()) self->autoSwitchTab();
    });
}

void KRToolbarView::autoSwitchTab() {
    // The handle is cleared also when this is called directly, so autoSwitchPending reads false
    // afterwards.
    autoSwitchTimer_.cancel();
    autoSwitchTimer_ = {};
    // Rebuilding the Speak Up tab away would lose what the listener recorded or wrote.
    if (speakUpPanel_ && speakUpPanel_->holdsUnsentContribution()) {
        platform::log("Keeping the Speak Up tab: it holds a contribution not sent yet");
        return;
    }
    // Does nothing if Radio is already selected, since selectButtonIndex skips a repeat.
    selectButtonIndex(RadioTab);
}

void KRToolbarView::cancelAutoSwitch() {
    autoSwitchTimer_.cancel();
    autoSwitchTimer_ = {};
}

void KRToolbarView::setPodcastPage(int page) {
    if (podcastView_) podcastView_->setPage(page);
}

std::vector<std::shared_ptr<ui::GestureRecognizer>> KRToolbarView::subGestures() const {
    std::vector<std::shared_ptr<ui::GestureRecognizer>> gestures;
    // The bar's own pan recogniser is not included.
    for (const auto& button : buttons_)
        for (const auto& recognizer : button->gestureRecognizers())
            gestures.push_back(recognizer);
    return gestures;
}
