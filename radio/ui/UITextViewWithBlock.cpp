/*
 * A private delegate forwards the start and end of editing to the view's blocks.
 */
#include "radio/ui/UITextViewWithBlock.hpp"

struct UITextViewWithBlock::Delegate : ui::TextViewDelegate {
    UITextViewWithBlock* owner = nullptr;
    void textViewDidBeginEditing(ui::TextView&) override {
        if (owner && owner->onTextEditBegin_) owner->onTextEditBegin_();
    }
    void textViewDidEndEditing(ui::TextView&) override {
        if (owner && owner->onTextEditEnd_) owner->onTextEditEnd_();
    }
};

UITextViewWithBlock::UITextViewWithBlock(const ui::Rect& frame)
    : ui::TextView(frame)
    , self_(std::make_shared<Delegate>()) {
    // Set before setDelegate, so every event that reaches the delegate finds its owner; with a
    // null owner, both handlers do nothing.
    self_->owner = this;
    setDelegate(self_);
}
