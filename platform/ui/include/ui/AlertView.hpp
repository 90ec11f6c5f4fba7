#pragma once
// A modal alert with a title, a message and buttons that run blocks. A shown alert is logged and
// listed by visibleAlerts() until a button is chosen. Alerts queue: the first shown is drawn over the
// key window (Window::keyWindow(), see AlertOverlay.hpp), the next once it is answered. Without a
// key window nothing is drawn; a test chooses the button. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertOverlay;

class AlertView : public std::enable_shared_from_this<AlertView> {
public:
    using Block = std::function<void()>;
    struct Button {
        std::string title;
        Block block;
    };

    AlertView(std::string title, std::string message);

    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    // The cancel button is listed first, as the platform numbers them.
    void setCancelButton(std::string title, Block block = {});
    size_t addButton(std::string title, Block block = {});
    const std::vector<Button>& buttons() const { return buttons_; }
    int cancelButtonIndex() const { return cancelIndex_; }

    void show();
    bool isVisible() const { return visible_; }
    // Hides the alert, then runs the button's block (an index out of range only hides it); the
    // next alert in the queue shows after the block.
    void dismissWithButtonIndex(size_t index);
    // The first visible alert with the title, if any.
    static std::shared_ptr<AlertView> visibleAlert(const std::string& title);
    // Shown and not yet answered, in the order shown: the first is the one drawn.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    static void dismissAll(); // tests: forget every shown alert without running blocks

private:
    // Draws the first alert of the queue on the key window unless it is drawn already.
    static void presentFront();

    std::weak_ptr<AlertOverlay> overlay_;
    std::string title_;
    std::string message_;
    std::vector<Button> buttons_;
    int cancelIndex_ = -1;
    bool visible_ = false;
};

} // namespace ui
