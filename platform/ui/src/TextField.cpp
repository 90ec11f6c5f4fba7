/*
 * Implements editable text controls that share one keyboard focus held in a weak process-wide
 * pointer. becomeFirstResponder moves focus, resigning whichever text had it first. Typing and
 * deletion work only while editing and always act at the end of the text. Each change redraws,
 * calls the subclass hook, then sends the control event. TextField and TextView turn those hooks
 * into delegate calls, with a missing delegate allowing everything.
 */
#include "ui/TextField.hpp"

#include "ui/Touch.hpp"

namespace ui {

namespace {
// The one text being edited: the keyboard types into it. Main thread only. Never destroyed, so that
// a text going at exit can still look.
std::weak_ptr<View>& focusedText() {
    static auto* focused = new std::weak_ptr<View>;
    return *focused;
}
} // namespace

std::shared_ptr<EditableText> EditableText::focused() {
    // Null when nothing is focused, the focused view is gone, or it is not an EditableText.
    return std::dynamic_pointer_cast<EditableText>(focusedText().lock());
}

bool EditableText::becomeFirstResponder() {
    // A text already editing stays focused, and no callbacks run again.
    if (editing_) return true;
    if (!isEnabled() || !shouldBeginEditing()) return false;
    // Resigning the previous text first means its EditingDidEnd arrives before this text's
    // EditingDidBegin.
    if (auto previous = focused(); previous && previous.get() != this) previous->resignFirstResponder();
    focusedText() = weak_from_this();
    editing_ = true;
    setNeedsDisplay();
    editingDidBegin();
    sendActions(ControlEvent::EditingDidBegin);
    return true;
}

bool EditableText::resignFirstResponder() {
    if (!editing_) return true;
    editing_ = false;
    // Focus is cleared only if it still points at this text, so a newer focus set elsewhere is
    // left alone.
    if (focusedText().lock().get() == this) focusedText().reset();
    setNeedsDisplay();
    editingDidEnd();
    sendActions(ControlEvent::EditingDidEnd);
    return true;
}

void EditableText::insertText(const std::string& typed) {
    if (!editing_) return;
    // New text is always appended; there is no cursor position.
    text_ += typed;
    setNeedsDisplay();
    textDidChange();
    sendActions(ControlEvent::ValueChanged);
}

void EditableText::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    // One character: the last UTF-8 lead byte and its continuation bytes.
    size_t end = text_.size() - 1;
    // For a two-byte character, end starts on its continuation byte and steps back once to the
    // lead byte, so erase removes both bytes. The end > 0 guard stops at the start even when every
    // byte looks like a continuation.
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80)
        --end;
    text_.erase(end);
    setNeedsDisplay();
    textDidChange();
    sendActions(ControlEvent::ValueChanged);
}

void EditableText::touchesEnded(const Touch& touch) {
    Control::touchesEnded(touch);
    // A tap that ends inside the bounds starts editing, subject to isEnabled and
    // shouldBeginEditing.
    if (bounds().contains(touch.locationIn(this))) becomeFirstResponder();
}

void EditableText::describe(std::string& out) const {
    Control::describe(out);
    out += " text=\"" + text_ + "\"";
    if (editing_) out += " editing";
}

void EditableText::drawText(cairo_t* cr, int lines) const {
    bool empty = text_.empty();
    const std::string& shown = empty ? placeholder_ : text_;
    if (shown.empty()) return;
    // A single line keeps only horizontal padding and is centred vertically. More lines get
    // padding on all sides and start at the top.
    Rect b = bounds().insetBy(4, lines == 1 ? 0 : 4);
    TextLayout layout(shown, font_, b.width(), lines, LineBreakMode::TruncateTail, alignment_);
    double y = lines == 1 ? b.midY() - layout.size().height / 2 : b.y();
    // The placeholder is drawn in light grey; real text uses textColor_.
    layout.draw(cr, {b.x(), y}, empty ? Color::white(0.7) : textColor_);
}

bool TextField::pressReturn() {
    auto d = delegate();
    // With no delegate, return is always allowed.
    return !d || d->textFieldShouldReturn(*this);
}

bool TextField::shouldBeginEditing() {
    auto d = delegate();
    return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::editingDidBegin() {
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
}

void TextField::editingDidEnd() {
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
}

void TextView::editingDidBegin() {
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

void TextView::editingDidEnd() {
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

void TextView::textDidChange() {
    if (auto d = delegate()) d->textViewDidChange(*this);
}

} // namespace ui
