/*
 * Routes each value-changed event of the switch to the set block, if there is one, with isOn() as
 * its argument.
 */
#include "radio/ui/UISwitchWithBlock.hpp"

UISwitchWithBlock::UISwitchWithBlock(const ui::Rect& frame)
    : ui::Switch(frame) {
    addAction(ui::ControlEvent::ValueChanged,
              [](ui::Control& control) { static_cast<UISwitchWithBlock&>(control).valueChanged(); });
}

void UISwitchWithBlock::valueChanged() {
    if (valueChangedBlock_) valueChangedBlock_(isOn());
}
