#pragma once
// A switch that runs a block with its new state when flipped.

#include "ui/Switch.hpp"

#include <functional>

class UISwitchWithBlock : public ui::Switch {
public:
    explicit UISwitchWithBlock(const ui::Rect& frame = {});
    std::string className() const override { return "UISwitchWithBlock"; }
    void setValueChangedBlock(std::function<void(bool)> block) { valueChangedBlock_ = std::move(block); }
    void valueChanged();

private:
    std::function<void(bool)> valueChangedBlock_;
};
