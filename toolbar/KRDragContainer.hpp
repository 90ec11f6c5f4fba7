#pragma once
// The strip below the classic screen's content panel that the listener pulls up to bring the
// toolbar and its panel over the content ("down" mode, open) and pushes down to put it away ("up"
// mode, closed, the start). It glides to the nearer rest once a drag ends past the threshold, tells
// the toolbar when it has opened or closed, and passes the taps it does not use to the toolbar.
//
// Only the newest move finishes: a glide that a later one (a drag, a close, a forced opening)
// takes over changes no mode when its animation ends, so two overlapping moves can never leave the
// strip in one mode and the toolbar told the other. A drag that is cancelled glides back to the rest
// of the mode it started in, also when it took over a glide.
//
// Main thread only (gestures, animations and their completions).

#include "ui/ImageView.hpp"
#include "ui/View.hpp"

#include <functional>
#include <memory>

class KRFollowView;
class KRToolbarView;
namespace ui {
class GestureRecognizer;
class GestureRecognizerDelegate;
class PanGestureRecognizer;
} // namespace ui

class KRDragContainer : public ui::View {
public:
    // The main screen's heights of the open strip's room (H).
    static constexpr double PhoneHeight = 132, TabletHeight = 264;
    // Strip height as a share of H, closed and open; the open strip's margin as a share of its height.
    static constexpr double ClosedShare = 0.125, OpenShare = 0.5, MarginShare = 0.2;
    // How far a drag must travel before its release moves the strip to the other end.
    static constexpr double Threshold = 50, TabletThreshold = 100;
    // The glide back, forced moves and the grip's fade.
    static constexpr double SnapDuration = 0.3, FadeDuration = 0.4;
    // How far the dragged strip may overlap the grip at the far end.
    static constexpr double GripOverlap = 6;
    // The grip's tap range around the strip's centre, where the grip is drawn (137..176 on a
    // 320-point phone); twice as wide on tablets, as a finger target among the tablet's doubled
    // sizes. Taps in it open the closed strip when they land above MaxGripY.
    static constexpr double GripHitLeft = 23, GripHitRight = 16, MaxGripY = 100;

    // Builds the closed strip below contentPanel in holder, adds it to holder, and adds its follow
    // view to contentPanel.
    static std::shared_ptr<KRDragContainer> initWithHeight(double height, const ui::ViewPtr& holder,
                                                           const ui::ViewPtr& contentPanel);
    KRDragContainer(double height, const ui::ViewPtr& holder, const ui::ViewPtr& contentPanel);
    std::string className() const override { return "KRDragContainer"; }

    void setToolbarView(const std::shared_ptr<KRToolbarView>& toolbar) { toolbarView_ = toolbar; }
    const std::shared_ptr<KRFollowView>& followView() const { return followView_; }

    // Opens; done runs once the strip is at the top. Ignored while the strip glides back.
    void forceToolbarToTop(std::function<void()> done);
    void closeDragArea();
    // Pans from the container, the toolbar and the main screen's band drive the strip.
    void dragContainerMoved(ui::GestureRecognizer& recognizer);
    // The content panel has a new frame.
    void updateContentViewHeight(const ui::View& view);
    void dragContainerTapped(ui::Point location);

    bool dragMode() const { return dragMode_; } // true: open
    double dragHeight() const { return dragHeight_; }
    double dragMargin() const { return dragMargin_; }
    bool preventForceToolbar() const { return move_ == Move::GlideBack; }
    ui::Rect initialFramePosition() const { return initialFramePosition_; }
    ui::Rect contentViewFrame() const { return contentViewFrame_; }
    const std::shared_ptr<ui::ImageView>& dragTopiv() const { return dragTopiv_; }
    const std::shared_ptr<ui::ImageView>& dragBottomiv() const { return dragBottomiv_; }

private:
    enum class Move { None, Open, Close, GlideBack, Drag };

    void installGestures();
    void dragContainerDidDrag(ui::PanGestureRecognizer& pan);
    void dragContainerDidEndDrag(ui::PanGestureRecognizer& pan);
    void animateBackToInitialPosition();
    // Moves the strip to y (open or close) in duration seconds, then sets the mode.
    void glide(Move move, double targetY, double duration);
    void setDragModeDown();
    void setDragModeUp();
    void addTopHandle();
    void addBottomHandle();
    std::shared_ptr<ui::ImageView> makeGrip(const char* name, double y, bool band);
    void updateFollowFrame();
    // Starts a move: every earlier move's completion is void from now on.
    unsigned beginMove(Move move);
    double threshold() const;

    double dragHeightOrig_;
    double dragHeight_;
    double dragMargin_ = 0;
    bool dragMode_ = false;
    Move move_ = Move::None;
    unsigned generation_ = 0;
    ui::Rect parentViewFrame_;
    ui::Rect contentViewFrame_;
    std::weak_ptr<ui::View> contentView_;
    ui::Rect initialFramePosition_;
    std::shared_ptr<ui::ImageView> dragBottomiv_;
    std::shared_ptr<ui::ImageView> dragTopiv_;
    std::shared_ptr<KRFollowView> followView_;
    std::weak_ptr<KRToolbarView> toolbarView_;
    std::shared_ptr<ui::GestureRecognizerDelegate> gestureDelegate_;
};
