#pragma once
// How an alert looks in a window: a dimmed cover over the whole window and a centred rounded box
// with the title, the message and the buttons. Two buttons sit side by side, the cancel button on
// the left; more (or titles too wide for half the box) are stacked with the cancel button at the
// bottom. A button dismisses the alert through AlertView::dismissWithButtonIndex. The cover takes
// every tap, so nothing under it can be touched while the alert shows; it fills the window, so a
// web page under it hides as under any screen presented over it. Main thread only.
//
// AlertView puts its overlay on the key window (Window::keyWindow()); this class only draws one.

#include "ui/View.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace ui {

class AlertView;
class Button;
class Label;
class Window;

class AlertOverlay : public View {
public:
    // Wide enough for two button titles side by side, narrow enough for a phone's 320 points.
    static constexpr double BoxWidth = 270;
    static constexpr double ButtonHeight = 44;

    AlertOverlay(const Rect& frame, const std::shared_ptr<AlertView>& alert);
    std::string className() const override { return "AlertOverlay"; }

    // The overlay on screen, nullptr when none is.
    static std::shared_ptr<AlertOverlay> current();
    // Puts an overlay for the alert over the window's tree (kept above later screens).
    static std::shared_ptr<AlertOverlay> present(Window& window, const std::shared_ptr<AlertView>& alert);

    std::shared_ptr<AlertView> alert() const { return alert_.lock(); }
    const View& box() const { return *box_; }
    const Label& titleLabel() const { return *title_; }
    const Label& messageLabel() const { return *message_; }
    // The button drawn for the alert's button index (nullptr past the last).
    std::shared_ptr<Button> buttonForIndex(size_t index) const;
    bool isStacked() const { return stacked_; }

    // The keyboard's answers: Escape chooses the cancel button, Enter the one button that is not
    // cancel (or the only button). False when the alert has no such button.
    bool chooseCancel();
    bool chooseDefault();

    void layoutSubviews() override;

private:
    void choose(size_t index);

    std::weak_ptr<AlertView> alert_;
    std::shared_ptr<View> box_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Label> message_;
    std::vector<std::shared_ptr<Button>> buttons_;  // by the alert's index
    std::vector<std::shared_ptr<View>> separators_; // the lines between the text and each button
    std::vector<size_t> order_;                     // button indexes, left to right or top to bottom
    std::optional<size_t> cancel_;
    bool stacked_ = false;
};

} // namespace ui
