#pragma once
// The channel drawer's geometry, animation and drag gestures on the drawer main screen. The drawer
// lies off the left edge when shut (x = -w) and at x = 0 when open, w being the channel picker
// element's width (doubled on tablets). While it is open a clear capture view covers the screen
// under it: a tap there shuts the drawer, a drag there moves it. The page behind the drawer dims
// with it, from alpha 1 (shut) to 0.3 (open).
//
// A closing drawer's capture view lets touches through to the screen under it.
//
// A closing animation that is overtaken by an opening one leaves the new capture view and the
// drawer's shadow alone: it only ever removes the capture view it was started with.
//
// Where the drawer is, is kept as a state, not read from its frame: a glide's end settles the
// state only when no glide or drag came after it, and a drag, a release and the screen's question
// whether the drawer is open all read it.
//
// The screen owns one of these (made with std::make_shared: animations and recognisers hold it
// weakly) and forwards its gesture actions to it. Main thread only.

#include "platform/RunLoop.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/View.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class KRDrawerMotion : public std::enable_shared_from_this<KRDrawerMotion> {
public:
    using PageAlphaBlock = std::function<void(double alpha)>;

    static constexpr double AnimationDuration = 0.4;
    static constexpr double OpenPageAlpha = 0.3;
    static constexpr double ShadowOpacity = 0.2;

    // In, gliding out, out, gliding in, or held where a finger put it.
    enum class State { Shut, Opening, Open, Closing, Dragged };

    // screen: the screen's view; drawer: the channel picker; channelImage: the logo, whose
    // coordinates the drags are measured in. setMainPageAlpha dims the page.
    KRDrawerMotion(std::weak_ptr<ui::View> screen, std::weak_ptr<ui::View> drawer,
                   std::weak_ptr<ui::View> channelImage, PageAlphaBlock setMainPageAlpha);

    // The drawer's width now: 184 points, 368 on screens at least 768 points high.
    static double drawerWidth();
    // The page alpha for a drawer at x.
    static double pageAlphaFor(double x, double width);

    void openChannelPicker();
    // The drawer's picture as it glides out, its shadow included, is made while it is shut and
    // nothing else happens: ReadyDelay from here, then again while what it shows still changed
    // (ReadyLooks in all), and after each close. Casting that shadow at a high-density screen's
    // scale took the first opening's first frame some 40 ms.
    void keepOpeningReady();
    static constexpr double ReadyDelay = 2;
    static constexpr int ReadyLooks = 5;
    void closeChannelPicker();

    // Gesture actions, with the gesture's state and the touch in the logo's coordinates.
    void channelImageTapped(ui::GestureState state);
    void menuCaptureViewTapped(ui::GestureState state);
    void menuCaptureViewDragged(ui::GestureState state, ui::Point location);
    void channelIconPanned(ui::GestureState state, ui::Point location);
    // The same, read from the recogniser.
    void menuCaptureViewDragged(ui::GestureRecognizer& recognizer);
    void channelIconPanned(ui::GestureRecognizer& recognizer);

    State state() const { return state_; }
    // Out or gliding out, or dragged all the way out.
    bool isOpen() const;

    const std::shared_ptr<ui::View>& menuCaptureView() const { return menuCaptureView_; }
    ui::Point channelDragStartPoint() const { return channelDragStartPoint_; }

private:
    enum class Handle { CaptureView, Icon };
    void drag(Handle handle, ui::GestureState state, ui::Point location);
    void placeDrawer(double x);
    void armReady(int looks);
    void makeOpeningReady();
    double screenHeight() const;
    // Where the drawer lies by its state: -w in or gliding in, 0 out or gliding out, the finger's
    // place while dragged.
    double restingX() const;

    std::weak_ptr<ui::View> screen_;
    std::weak_ptr<ui::View> drawer_;
    std::weak_ptr<ui::View> channelImage_;
    PageAlphaBlock setMainPageAlpha_;
    std::shared_ptr<ui::View> menuCaptureView_;
    ui::Point channelDragStartPoint_;
    State state_ = State::Shut;
    double draggedX_ = 0;
    // Counts the glides and drags: a glide's end settles the state only while it is the latest.
    unsigned long motions_ = 0;
    platform::TimerHandle readyTimer_;
    int readyLooks_ = 0;
    std::optional<std::uint64_t> readyGeneration_; // what the drawer showed when its picture was made
};
