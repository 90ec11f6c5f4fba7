#pragma once
// The popup page's share sheet: the shared message (and link, when there is one) over three
// choices, "Kopier lenke", "Åpne i nettleser" and "Send på e-post", and the cancel row "Avbryt"
// (the app's own texts speak Norwegian). Addresses leave the app only through the system opener
// and its scheme allow-list. A tap outside the sheet dismisses it. Main thread only.

#include "ui/Button.hpp"
#include "ui/Label.hpp"
#include "ui/ViewController.hpp"

#include <functional>
#include <optional>
#include <string>

class KRShareSheet : public ui::ViewController {
public:
    static constexpr double RowHeight = 44, Margin = 8;

    KRShareSheet(std::string message, std::optional<std::string> url);
    std::string className() const override { return "KRShareSheet"; }
    void loadView() override;
    // "Avbryt", also the keyboard's Escape.
    bool cancelPresentation() override;

    // "mailto:?subject=MESSAGE&body=MESSAGE%0AURL", both parts escaped.
    static std::string mailtoAddress(const std::string& message, const std::optional<std::string>& url);

    const std::string& message() const { return message_; }
    const std::optional<std::string>& url() const { return url_; }
    void copyLink();
    void openInBrowser();
    void sendByEmail();

    const std::shared_ptr<ui::Button>& copyButton() const { return copyButton_; }
    const std::shared_ptr<ui::Button>& browserButton() const { return browserButton_; }
    const std::shared_ptr<ui::Button>& mailButton() const { return mailButton_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }

private:
    std::shared_ptr<ui::Button> row(ui::View& sheet, double y, const std::string& title,
                                    std::function<void(KRShareSheet&)> choice);

    std::string message_;
    std::optional<std::string> url_;
    std::shared_ptr<ui::Button> copyButton_, browserButton_, mailButton_, cancelButton_;
};
