#pragma once
// A modal alert with a title, a message and buttons that run blocks. Headless, a shown alert is
// listed by visibleAlerts() until a button is chosen (by the window host or by a test).

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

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
    // Hides the alert, then runs the button's block (an index out of range only hides it).
    void dismissWithButtonIndex(size_t index);
    // The first visible alert with the title, if any.
    static std::shared_ptr<AlertView> visibleAlert(const std::string& title);
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    static void dismissAll(); // tests: forget every shown alert without running blocks

private:
    std::string title_;
    std::string message_;
    std::vector<Button> buttons_;
    int cancelIndex_ = -1;
    bool visible_ = false;
};

} // namespace ui
