#include "ui/AlertOverlay.hpp"

#include "ui/AlertView.hpp"
#include "ui/Button.hpp"
#include "ui/Label.hpp"
#include "ui/Window.hpp"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Room around the text inside the box, and between the title and the message.
constexpr double SideInset = 16;
constexpr double TopInset = 20;
constexpr double BottomInset = 20;
constexpr double TitleGap = 4;
// The box keeps this far from the window's top and bottom edges; a longer message is cut short.
constexpr double WindowMargin = 20;
// A button title keeps this far from its button's sides, or the buttons are stacked.
constexpr double ButtonPadding = 8;
// A very long title (an episode's) may take this many lines; the message is cut before it is.
constexpr int MaxTitleLines = 3;
constexpr double CornerRadius = 12;
constexpr double Hairline = 0.5;

constexpr Color CoverColor = Color::white(0, 0.4);
constexpr Color BoxColor = Color::white(0.97);
constexpr Color TextColor = Color::black();
constexpr Color SeparatorColor = Color::white(0.78);
constexpr Color ButtonColor = Color::rgba8(0, 122, 255);
constexpr Color PressedColor = Color::white(0.88);

Font titleFont() {
    return Font::boldSystemFont(17);
}
Font messageFont() {
    return Font::systemFont(13);
}
// Two titles a little too wide for half the box each are set smaller before the buttons are stacked.
constexpr double ButtonFontSize = 17;
constexpr double SmallButtonFontSize = 15;

Font buttonFont(bool cancel, double size) {
    // The cancel button's title is bold, as phone alerts mark the safe choice.
    return cancel ? Font::boldSystemFont(size) : Font::systemFont(size);
}

// A button's pressed look: a flat grey that the box's rounded corners clip.
ImagePtr pressedBackground() {
    static ImagePtr image = [] {
        ImagePtr pixel = Image::create(Size{1, 1}, 1);
        cairo_t* cr = cairo_create(pixel->surface());
        cairo_set_source_rgba(cr, PressedColor.red, PressedColor.green, PressedColor.blue,
                              PressedColor.alpha);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(pixel->surface());
        return pixel;
    }();
    return image;
}

// Never destroyed, so that an alert dismissed at exit can still look.
std::weak_ptr<AlertOverlay>& shown() {
    static auto* overlay = new std::weak_ptr<AlertOverlay>;
    return *overlay;
}

} // namespace

AlertOverlay::AlertOverlay(const Rect& frame, const std::shared_ptr<AlertView>& alert)
    : View(frame)
    , alert_(alert) {
    setBackgroundColor(CoverColor);
    setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    box_ = make<View>(Rect(0, 0, BoxWidth, 0));
    box_->setBackgroundColor(BoxColor);
    box_->setCornerRadius(CornerRadius);
    box_->setClipsToBounds(true);
    title_ = make<Label>();
    title_->setFont(titleFont());
    title_->setTextColor(TextColor);
    title_->setTextAlignment(TextAlignment::Center);
    title_->setNumberOfLines(MaxTitleLines);
    title_->setLineBreakMode(LineBreakMode::TruncateTail);
    title_->setText(alert->title());
    message_ = make<Label>();
    message_->setFont(messageFont());
    message_->setTextColor(TextColor);
    message_->setTextAlignment(TextAlignment::Center);
    message_->setNumberOfLines(0);
    message_->setLineBreakMode(LineBreakMode::WordWrap);
    message_->setText(alert->message());
    box_->addSubview(title_);
    box_->addSubview(message_);

    const auto& buttons = alert->buttons();
    if (alert->cancelButtonIndex() >= 0) cancel_ = static_cast<size_t>(alert->cancelButtonIndex());
    auto fitSideBySide = [&](double size) {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (singleLineWidth(buttons[i].title, buttonFont(cancel_ == i, size)) >
                BoxWidth / 2 - 2 * ButtonPadding)
                return false;
        return true;
    };
    double fontSize = ButtonFontSize;
    if (buttons.size() == 2 && !fitSideBySide(fontSize) && fitSideBySide(SmallButtonFontSize))
        fontSize = SmallButtonFontSize;
    stacked_ = buttons.size() > 2 || (buttons.size() == 2 && !fitSideBySide(fontSize));
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto button = make<Button>();
        button->titleLabel().setFont(buttonFont(cancel_ == i, fontSize));
        button->setTitle(buttons[i].title);
        button->setTitleColor(ButtonColor);
        button->setBackgroundImage(pressedBackground(), StateHighlighted);
        button->addAction(ControlEvent::TouchUpInside, [weak = alert_, i](Control&) {
            if (auto chosen = weak.lock()) chosen->dismissWithButtonIndex(i);
        });
        auto separator = make<View>();
        separator->setBackgroundColor(SeparatorColor);
        box_->addSubview(separator);
        box_->addSubview(button);
        buttons_.push_back(button);
        separators_.push_back(separator);
    }
    // Side by side the cancel button is the left one; stacked it is the last.
    if (cancel_ && !stacked_) order_.push_back(*cancel_);
    for (size_t i = 0; i < buttons.size(); ++i)
        if (i != cancel_) order_.push_back(i);
    if (cancel_ && stacked_) order_.push_back(*cancel_);
    addSubview(box_);
}

void AlertOverlay::layoutSubviews() {
    const double textWidth = BoxWidth - 2 * SideInset;
    const Rect area = bounds();
    const double buttonsHeight =
        buttons_.empty() ? 0 : (stacked_ ? double(buttons_.size()) : 1.0) * ButtonHeight;

    Size title = title_->sizeThatFits({textWidth, 0});
    double y = TopInset;
    title_->setFrame(Rect(SideInset, y, textWidth, title.height));
    y += title.height;

    double room = area.height() - 2 * WindowMargin - buttonsHeight - y - TitleGap - BottomInset;
    message_->setNumberOfLines(0);
    message_->setLineBreakMode(LineBreakMode::WordWrap);
    Size message = message_->text().empty() ? Size{} : message_->sizeThatFits({textWidth, 0});
    if (message.height > room && room > 0) {
        // Cut to the lines that fit, the last one ending in an ellipsis.
        double line = measureText("X", message_->font()).height;
        message_->setNumberOfLines(std::max(1, int(std::floor(room / line))));
        message_->setLineBreakMode(LineBreakMode::TruncateTail);
        message = message_->sizeThatFits({textWidth, 0});
    }
    if (message.height > 0) {
        y += TitleGap;
        message_->setFrame(Rect(SideInset, y, textWidth, message.height));
        y += message.height;
    } else {
        message_->setFrame(Rect(SideInset, y, textWidth, 0));
    }
    y += BottomInset;

    for (size_t slot = 0; slot < order_.size(); ++slot) {
        size_t index = order_[slot];
        Rect frame = stacked_ ? Rect(0, y + double(slot) * ButtonHeight, BoxWidth, ButtonHeight)
                              : Rect(double(slot) * BoxWidth / double(order_.size()), y,
                                     BoxWidth / double(order_.size()), ButtonHeight);
        buttons_[index]->setFrame(frame);
        // A line above every button, and between two side by side.
        Rect line = !stacked_ && slot > 0 ? Rect(frame.x(), frame.y(), Hairline, ButtonHeight)
                                          : Rect(frame.x(), frame.y(), frame.width(), Hairline);
        separators_[index]->setFrame(line);
    }
    if (!stacked_ && order_.size() == 2) {
        // The right button's vertical line; the horizontal line above both spans the box.
        separators_[order_[0]]->setFrame(Rect(0, y, BoxWidth, Hairline));
    }
    box_->setFrame(Rect(0, 0, BoxWidth, y + buttonsHeight));
    box_->setCenter({std::round(area.width() / 2), std::round(area.height() / 2)});
}

std::shared_ptr<Button> AlertOverlay::buttonForIndex(size_t index) const {
    return index < buttons_.size() ? buttons_[index] : nullptr;
}

void AlertOverlay::choose(size_t index) {
    // The alert removes this overlay; it lives on until the choice has run.
    auto keep = shared_from_this();
    if (auto alert = alert_.lock()) alert->dismissWithButtonIndex(index);
}

bool AlertOverlay::chooseCancel() {
    if (!cancel_) return false;
    choose(*cancel_);
    return true;
}

bool AlertOverlay::chooseDefault() {
    std::vector<size_t> others;
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (i != cancel_) others.push_back(i);
    if (others.size() == 1) {
        choose(others[0]);
        return true;
    }
    if (buttons_.size() == 1) {
        choose(0);
        return true;
    }
    return false;
}

std::shared_ptr<AlertOverlay> AlertOverlay::current() {
    auto overlay = shown().lock();
    return overlay && overlay->superview() ? overlay : nullptr;
}

std::shared_ptr<AlertOverlay> AlertOverlay::present(Window& window, const std::shared_ptr<AlertView>& alert) {
    // A finger already down when the alert appears must not finish its tap under the cover.
    window.cancelTouches();
    auto overlay = make<AlertOverlay>(window.bounds(), alert);
    window.addSubview(overlay);
    window.setFrontmostView(overlay);
    overlay->layoutIfNeeded();
    shown() = overlay;
    return overlay;
}

} // namespace ui
