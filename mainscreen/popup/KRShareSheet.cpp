/*
 * Builds and runs the bottom share sheet: loadView lays a dimmed full-screen root with a white
 * rounded sheet that holds the message text over four rows, each made by row. Each row's tap
 * reaches a member function through a weak reference to the controller, and each choice ends by
 * dismissing the sheet. Copying and opening the link need url_, so those rows are disabled without
 * one, while the mail row always builds an address from message_ and url_. A tap on the backdrop
 * beside the sheet dismisses it too.
 */
#include "mainscreen/popup/KRShareSheet.hpp"

#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "ui/GestureRecognizer.hpp"
#include "ui/Pasteboard.hpp"
#include "ui/Screen.hpp"

namespace {
constexpr double MessageHeight = 64; // three lines of the message and the link
constexpr double DimAlpha = 0.4;
const ui::Color Tint = ui::Color::rgba8(0, 122, 255);
} // namespace

KRShareSheet::KRShareSheet(std::string message, std::optional<std::string> url)
    : message_(std::move(message))
    , url_(std::move(url)) {}

// The subject is the message alone, while the body adds the link on its own line; with message
// "Hei" and a link "L" the body is "Hei\nL", and with an empty message the body is just "L". Both
// parts go through platform::escapeUnreserved.
std::string KRShareSheet::mailtoAddress(const std::string& message, const std::optional<std::string>& url) {
    std::string body = message;
    if (url) body += (body.empty() ? "" : "\n") + *url;
    return "mailto:?subject=" + platform::escapeUnreserved(message) +
           "&body=" + platform::escapeUnreserved(body);
}

// Each row is a full-width button of RowHeight at y, with a one-point grey rule at the same y that
// draws the line above it.
std::shared_ptr<ui::Button> KRShareSheet::row(ui::View& sheet, double y, const std::string& title,
                                              std::function<void(KRShareSheet&)> choice) {
    auto button = ui::make<ui::Button>(ui::Rect(0, y, sheet.bounds().width(), RowHeight));
    button->setTitle(title);
    button->setTitleColor(Tint);
    button->setTitleColor(ui::Color::white(0.7), ui::StateDisabled);
    // Captured weakly, because a strong capture would let the button's closure keep alive the
    // controller that owns the button's view.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    button->addAction(ui::ControlEvent::TouchUpInside, [weak, choice](ui::Control&) {
        // weak_from_this gives a ViewController pointer, so it is cast back; once the sheet is
        // gone the tap does nothing.
        if (auto self = std::static_pointer_cast<KRShareSheet>(weak.lock())) choice(*self);
    });
    auto rule = ui::make<ui::View>(ui::Rect(0, y, sheet.bounds().width(), 1));
    rule->setBackgroundColor(ui::Color::white(0.85));
    sheet.addSubview(button);
    sheet.addSubview(rule);
    return button;
}

void KRShareSheet::loadView() {
    const ui::Rect full = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(full);
    root->setBackgroundColor(ui::Color::rgba(0, 0, 0, DimAlpha));
    const double width = full.width() - 2 * Margin;
    // With Margin 8, MessageHeight 64 and four rows of 44, the sheet is 248 points tall and stands
    // Margin above the screen's bottom edge.
    const double height = Margin + MessageHeight + 4 * RowHeight;
    auto sheet = ui::make<ui::View>(ui::Rect(Margin, full.height() - height - Margin, width, height));
    sheet->setBackgroundColor(ui::Color::whiteColor());
    sheet->setCornerRadius(10);
    auto text = ui::make<ui::Label>(ui::Rect(2 * Margin, Margin, width - 4 * Margin, MessageHeight));
    text->setNumberOfLines(3);
    text->setTextAlignment(ui::TextAlignment::Center);
    text->setFont(ui::Font::systemFont(13));
    text->setTextColor(ui::Color::white(0.35));
    // Link only when the message is empty, message then link on the next line when both exist,
    // message alone without a link.
    text->setText(url_ ? (message_.empty() ? *url_ : message_ + "\n" + *url_) : message_);
    sheet->addSubview(text);
    double y = Margin + MessageHeight;
    copyButton_ = row(*sheet, y, "Kopier lenke", &KRShareSheet::copyLink);
    browserButton_ = row(*sheet, y += RowHeight, "Åpne i nettleser", &KRShareSheet::openInBrowser);
    mailButton_ = row(*sheet, y += RowHeight, "Send på e-post", &KRShareSheet::sendByEmail);
    cancelButton_ =
        row(*sheet, y += RowHeight, "Avbryt", [](KRShareSheet& self) { self.cancelPresentation(); });
    // Without a link there is nothing to copy or open.
    copyButton_->setEnabled(url_.has_value());
    browserButton_->setEnabled(url_.has_value());
    // Taps beside the sheet land on the backdrop, which dismisses it.
    auto backdrop = ui::make<ui::View>(ui::Rect({0, 0}, full.size));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    backdrop->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& tap) {
            // Only a finished tap dismisses, and only while the controller still exists.
            if (auto self = weak.lock(); self && tap.state() == ui::GestureState::Ended)
                self->dismissViewController(true);
        }));
    // The backdrop is added first so the sheet lies above it.
    root->addSubview(backdrop);
    root->addSubview(sheet);
    setView(root);
}

bool KRShareSheet::cancelPresentation() {
    dismissViewController(true);
    // Returns true once dismissal has been asked for.
    return true;
}

void KRShareSheet::copyLink() {
    // Guarded because the method is public and can run without a link; it then only dismisses.
    if (url_) ui::Pasteboard::copyText(*url_);
    dismissViewController(true);
}

void KRShareSheet::openInBrowser() {
    if (url_) KRInAppBrowser::openOutside(*url_);
    dismissViewController(true);
}

void KRShareSheet::sendByEmail() {
    KRInAppBrowser::openOutside(mailtoAddress(message_, url_));
    dismissViewController(true);
}
