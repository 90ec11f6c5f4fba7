#pragma once
// A text view that is its own delegate and runs blocks when editing begins and ends.

#include "ui/TextField.hpp"

#include <functional>
#include <memory>

class UITextViewWithBlock : public ui::TextView {
public:
    explicit UITextViewWithBlock(const ui::Rect& frame = {});
    std::string className() const override { return "UITextViewWithBlock"; }
    void setOnTextEditBegin(std::function<void()> block) { onTextEditBegin_ = std::move(block); }
    void setOnTextEditEnd(std::function<void()> block) { onTextEditEnd_ = std::move(block); }

private:
    struct Delegate;
    std::shared_ptr<Delegate> self_;
    std::function<void()> onTextEditBegin_;
    std::function<void()> onTextEditEnd_;
};
