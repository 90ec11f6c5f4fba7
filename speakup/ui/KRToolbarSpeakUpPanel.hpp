#pragma once
// The toolbar's Speak Up panel (also the drawer screen's Speak Up popup): hosts a new Speak Up
// screen each time it is prepared, styles the screen's description box and fills the contact
// fields from the stored contact data when the form opens, and passes size, scroll and tap requests
// between the screen and its host. The blocks it gives the screen hold it weakly. Main thread only.

#include "radio/context/KRInfoPanelContext.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/View.hpp"
#include "ui/ViewController.hpp"

#include <functional>
#include <memory>
#include <mutex>

class KRSpeakUpViewController;

class KRToolbarSpeakUpPanel : public ui::View {
public:
    using SizeBlock = std::function<void(float width, float height)>;
    using PositionBlock = std::function<void(float y)>;

    // The hosted screen's height: it keeps its layout whatever the toolbar gives the panel.
    static constexpr double ScreenHeightPhone = 300;
    static constexpr double ScreenHeightTablet = 600;
    // A field asks to be scrolled to this far below its top.
    static constexpr double FieldScrollOffset = 24;

    explicit KRToolbarSpeakUpPanel(const ui::Rect& frame = {});
    ~KRToolbarSpeakUpPanel() override;
    std::string className() const override { return "KRToolbarSpeakUpPanel"; }

    void setOwnerViewController(std::shared_ptr<ui::ViewController> owner) { owner_ = std::move(owner); }
    std::shared_ptr<ui::ViewController> ownerViewController() const { return owner_.lock(); }
    // Both blocks are read and replaced whole.
    void setSizeUpdated(SizeBlock block);
    SizeBlock sizeUpdated() const;
    void setScrollToVerticalPosition(PositionBlock block);
    PositionBlock scrollToVerticalPosition() const;

    // Replaces the hosted screen with a new one for the context.
    void prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context);
    void resignResponders();
    // A tap recognizer's action (the drawer's popup backing view): once ended, its location in the
    // panel's superview goes to the screen's tappedOutsideAtPoint.
    void tappedOutside(ui::GestureRecognizer& recognizer);

    const std::shared_ptr<KRSpeakUpViewController>& speakUpViewController() const { return screen_; }
    // The opened form of a Speak Up screen, wherever it is shown: the description box's border and
    // its hint (the e-mail field's placeholder, in light grey), and the stored name and number.
    static void fillContactForm(const std::shared_ptr<KRSpeakUpViewController>& screen);

    // The hosted screen is shown while the panel is in its host: it hears of its appearing and
    // disappearing (ads are suspended meanwhile).
    void didMoveToSuperview() override;

private:
    void setScreenShown(bool shown);
    void dropScreen();
    void contactFormVisible();

    std::shared_ptr<KRSpeakUpViewController> screen_;
    // Weak: the owner holds this panel through its views.
    std::weak_ptr<ui::ViewController> owner_;
    bool screenShown_ = false;
    mutable std::mutex blocksMutex_;
    SizeBlock sizeUpdated_;
    PositionBlock scrollToVerticalPosition_;
};
