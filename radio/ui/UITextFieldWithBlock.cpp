/*
 * Each text field gets its own delegate, which only logs the text when editing ends.
 */
#include "radio/ui/UITextFieldWithBlock.hpp"

#include "platform/Log.hpp"

struct UITextFieldWithBlock::Delegate : ui::TextFieldDelegate {
    void textFieldDidEndEditing(ui::TextField& field) override {
        platform::logf("textFieldDidEndEditing: %s", field.text().c_str());
    }
};

UITextFieldWithBlock::UITextFieldWithBlock(const ui::Rect& frame)
    : ui::TextField(frame)
    , self_(std::make_shared<Delegate>()) {
    // self_ keeps the delegate alive for as long as the field exists.
    setDelegate(self_);
}
