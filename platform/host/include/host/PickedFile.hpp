#pragma once
// Turns a file that the listener picked into what the picker hands over: a picture decoded (any
// format the image loaders know), or a video checked against the picker's size and length limits.
// Anything else is refused with the text for the listener. Any thread.

#include "ui/ImagePicker.hpp"

#include <optional>
#include <string>

namespace host {

struct PickedFile {
    std::optional<ui::ImagePicker::Picked> picked;
    // Why nothing was picked (one of ImagePicker's messages) when picked is empty.
    std::string failure;
};

PickedFile readPickedFile(const std::string& path);

} // namespace host
