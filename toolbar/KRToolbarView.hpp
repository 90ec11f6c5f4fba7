#pragma once
// The four-tab bar that the classic screen carries in its draggable container: "Radio" (the info
// panel), "Podcast", "Rezaz" (Speak Up) and "Om" (About). It shows one panel at a time below the
// bar, rebuilds the info, podcast and Speak Up panels on every tab change and keeps the one About
// panel; it hands the element in view to its panels, opens and closes the panel's content with the
// container, and goes back to the first tab 3 s after the container has closed (unless the Speak
// Up panel holds a contribution the listener has not sent yet). The podcast and Speak Up panels host
// the screens of their own subsystems.
//
// Main thread only: gestures, the return timer and the panels' blocks.

#include "platform/RunLoop.hpp"
#include "toolbar/KRToolbarPanel.hpp"
#include "ui/View.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KRDragContainer;
class KRFollowView;
class KRInfoPanelContext;
class KRToolbarAboutPanel;
class KRToolbarButtonView;
class KRToolbarInfoPanel;
namespace ui {
class GestureRecognizer;
class ViewController;
} // namespace ui

class KRToolbarView : public ui::View {
public:
    static constexpr int RadioTab = 0, PodcastTab = 1, SpeakUpTab = 2, AboutTab = 3, TabCount = 4;
    // The bar's height on phones and tablets.
    static constexpr double Height = 64, TabletHeight = 128;
    // The closed container's wait before the first tab comes back.
    static constexpr platform::Seconds AutoSwitchDelay = 3.0;
    // Room the podcast panel keeps below its content, on tablets too.
    static constexpr double PodcastBottomMargin = 320;
    // A Speak Up panel that asks for no height gets the screen's height less these.
    static constexpr double SpeakUpReserve = 256, TabletSpeakUpReserve = 492;

    // Makes a panel of the podcast or Speak Up kind with the given frame.
    using PanelMaker = std::function<std::shared_ptr<KRToolbarPanel>(const ui::Rect& frame)>;

    explicit KRToolbarView(const ui::Rect& frame = {});
    std::string className() const override { return "KRToolbarView"; }

    // Set by the main screen, in this order: the follow view's addToolbar (which sets the
    // parent content view), setToolbarContentView, setDragContainer, selectButtonIndex(0),
    // setOwnerViewController.
    void setParentContentView(const std::shared_ptr<KRFollowView>& view) { parentContentView_ = view; }
    void setToolbarContentView(ui::ViewPtr view) { toolbarContentView_ = std::move(view); }
    void setDragContainer(const std::shared_ptr<KRDragContainer>& container) { dragContainer_ = container; }
    void setOwnerViewController(std::shared_ptr<ui::ViewController> owner) {
        ownerViewController_ = std::move(owner);
    }
    std::shared_ptr<ui::ViewController> ownerViewController() const { return ownerViewController_.lock(); }
    // Where the podcast and Speak Up panels come from (tests); without a maker, the real ones.
    void setPodcastPanelMaker(PanelMaker maker) { podcastMaker_ = std::move(maker); }
    void setSpeakUpPanelMaker(PanelMaker maker) { speakUpMaker_ = std::move(maker); }

    void selectButtonIndex(int index);
    // A tap the container did not use, in the container's coordinates.
    void forwardTapFromDragContainer(ui::Point point);
    void swipeDown(ui::GestureRecognizer& recognizer);
    void updateInfoPanelContext(const std::shared_ptr<KRInfoPanelContext>& context);
    void lock();
    void unlock();
    // The container has reached the top / the bottom.
    void loadExtendedContent();
    void closeContent();
    void cancelAutoSwitch();
    void autoSwitchTab();
    void setPodcastPage(int page);
    std::vector<std::shared_ptr<ui::GestureRecognizer>> subGestures() const;

    int selectedIndex() const { return selectedIndex_; }
    bool panelOpen() const { return panelOpen_; }
    bool autoSwitchPending() const { return autoSwitchTimer_.active(); }
    const std::vector<std::shared_ptr<KRToolbarButtonView>>& buttons() const { return buttons_; }
    const std::shared_ptr<KRToolbarInfoPanel>& infoPanel() const { return infoPanel_; }
    const std::shared_ptr<KRToolbarPanel>& podcastView() const { return podcastView_; }
    const std::shared_ptr<KRToolbarPanel>& speakUpPanel() const { return speakUpPanel_; }
    const std::shared_ptr<KRToolbarAboutPanel>& aboutPanel() const { return aboutPanel_; }
    const std::shared_ptr<KRInfoPanelContext>& context() const { return context_; }

private:
    void configureButtons();
    void addButtonWithTitle(const std::string& title, const std::string& icon, double x, double width);
    void addInfoView();
    void addPodcastView();
    void addSpeakUpView();
    void addAboutView();
    ui::Rect panelFrame() const;
    // Makes panel the follow view's content at the size it asked for.
    void showPanel(const ui::ViewPtr& panel, double width, double height, double bottomMargin);
    // The size block of a panel shown at the size it asks for, with no room below it.
    KRToolbarPanel::SizeUpdated showAtSize(const ui::ViewPtr& panel);
    std::weak_ptr<KRToolbarView> weakSelf();

    double layoutXpos_ = 0;
    int buttonCount_ = 0;
    // The screen that carries this toolbar in its views: held weakly, or the two would keep each
    // other alive.
    std::weak_ptr<ui::ViewController> ownerViewController_;
    ui::ViewPtr toolbarContentView_;
    std::vector<std::shared_ptr<KRToolbarButtonView>> buttons_;
    std::weak_ptr<KRDragContainer> dragContainer_;
    int selectedIndex_ = -1;
    std::weak_ptr<KRFollowView> parentContentView_;
    std::shared_ptr<KRToolbarInfoPanel> infoPanel_;
    std::shared_ptr<KRToolbarPanel> podcastView_;
    std::shared_ptr<KRToolbarPanel> speakUpPanel_;
    std::shared_ptr<KRToolbarAboutPanel> aboutPanel_;
    std::shared_ptr<KRInfoPanelContext> context_;
    bool panelOpen_ = false;
    platform::TimerHandle autoSwitchTimer_;
    PanelMaker podcastMaker_;
    PanelMaker speakUpMaker_;
};
