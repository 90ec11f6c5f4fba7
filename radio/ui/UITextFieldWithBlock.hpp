#pragma once
// A text field that is its own delegate; it logs the text when editing ends. Its block is kept but
// never run.

#include "ui/TextField.hpp"

#include <functional>
#include <memory>

class UITextFieldWithBlock : public ui::TextField {
public:
    explicit UITextFieldWithBlock(const ui::Rect& frame = {});
    std::string className() const override { return "UITextFieldWithBlock"; }
    void setValueChangedBlock(std::function<void()> block) { valueChangedBlock_ = std::move(block); }

private:
    struct Delegate;
    std::shared_ptr<Delegate> self_;
    std::function<void()> valueChangedBlock_;
};
