#pragma once
// Editable one-line text (TextField) and several-line text (TextView). Editing begins with a tap or
// becomeFirstResponder; the host's keyboard types into the focused one through insertText.

#include "ui/Control.hpp"
#include "ui/Font.hpp"
#include "ui/TextLayout.hpp"

#include <memory>

namespace ui {

class TextField;
class TextView;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    virtual void textFieldDidEndEditing(TextField&) {}
    virtual bool textFieldShouldReturn(TextField&) { return true; }
};

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    virtual void textViewDidChange(TextView&) {}
};

// What both editable kinds share: text, font, colour, placeholder, the editing state.
class EditableText : public Control {
public:
    using Control::Control;
    const std::string& text() const { return text_; }
    void setText(std::string text) {
        text_ = std::move(text);
        setNeedsDisplay();
    }
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder) {
        placeholder_ = std::move(placeholder);
        setNeedsDisplay();
    }
    const Font& font() const { return font_; }
    void setFont(const Font& font) {
        font_ = font;
        setNeedsDisplay();
    }
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color) {
        textColor_ = color;
        setNeedsDisplay();
    }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) {
        alignment_ = alignment;
        setNeedsDisplay();
    }
    bool isEditing() const { return editing_; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    // Typed text at the end (the host's keyboard).
    void insertText(const std::string& typed);
    // The backspace key: the last character goes.
    void deleteBackward();
    // The text being edited, where the keyboard types (one at a time: beginning to edit one ends
    // the editing of the other); nullptr when none is.
    static std::shared_ptr<EditableText> focused();
    void touchesEnded(const Touch& touch) override;
    void describe(std::string& out) const override;

protected:
    virtual bool shouldBeginEditing() { return true; }
    virtual void editingDidBegin() {}
    virtual void editingDidEnd() {}
    virtual void textDidChange() {}
    void drawText(cairo_t* cr, int lines) const;

private:
    std::string text_;
    std::string placeholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    bool editing_ = false;
};

class TextField : public EditableText {
public:
    using EditableText::EditableText;
    std::string className() const override { return "TextField"; }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    // The return key: asks the delegate.
    bool pressReturn();
    void draw(cairo_t* cr) const override { drawText(cr, 1); }

protected:
    bool shouldBeginEditing() override;
    void editingDidBegin() override;
    void editingDidEnd() override;

private:
    std::weak_ptr<TextFieldDelegate> delegate_;
};

class TextView : public EditableText {
public:
    using EditableText::EditableText;
    std::string className() const override { return "TextView"; }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) {
        editable_ = editable;
        setNeedsDisplay();
    }
    void draw(cairo_t* cr) const override { drawText(cr, 0); }

protected:
    bool shouldBeginEditing() override { return editable_; }
    void editingDidBegin() override;
    void editingDidEnd() override;
    void textDidChange() override;

private:
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editable_ = true;
};

} // namespace ui
