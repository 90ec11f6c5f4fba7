#pragma once
// The drawer screen's popup: a page or a native view (the Speak Up panel's host) over the blurred
// screen. Opening takes two steps of StepDuration: the page controls fade out while the overlay
// image and the thumbnail strip go down and the blur comes in, then the panel fades in with its
// bottom bar. Closing goes back in two steps, stops the page's own audio first and tells
// onClosing. An opening asked for while the popup opens or shows only changes what it shows; one
// asked for while it closes follows when the closing has ended.
//
// Made with std::make_shared (animations hold it weakly). Main thread only.

#include "mainscreen/drawer/KRDrawerOutlets.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class KRDrawerPopupPresenter : public std::enable_shared_from_this<KRDrawerPopupPresenter> {
public:
    enum class State { Hidden, Opening, Shown, Closing };
    static constexpr double StepDuration = 0.4;
    // Opening lowers the overlay image and the thumbnail strip (bottom constants -Lowering) and keeps
    // the bar out of sight (-BarHeight, the page reaching as much further) until the panel fades in.
    static constexpr double Lowering = 160, BarHeight = 45;

    explicit KRDrawerPopupPresenter(const KRDrawerOutlets& outlets);

    void open(ui::ViewPtr contentView, std::optional<std::string> url);
    void close();
    // Places the views by the constants below, from where the layout file put them at rest.
    void applyConstraints();

    State state() const { return state_; }
    const std::optional<std::string>& url() const { return url_; }
    const ui::ViewPtr& attachedView() const { return view_; }

    // Told when a closing begins, after the page's audio has stopped.
    std::function<void()> onClosing;

    // The constants (points).
    double overlayImageBottomConstraint = 0;
    double timelineBottomConstraint = 0;
    double timelineSpacerConstaint = 0;
    double popupBottomBarConstraint = 0;
    double popupBottomContentSpacer = 0;

private:
    void showContent();
    void finishClosing();

    const KRDrawerOutlets& outlets_;
    State state_ = State::Hidden;
    std::optional<std::string> url_;
    ui::ViewPtr view_;
    std::optional<std::pair<ui::ViewPtr, std::optional<std::string>>> pending_;
    std::optional<ui::Rect> overlayRestFrame_, timelineRestFrame_;
};
