#pragma once
// Small images made at test time, as the bytes a server would send.

#include "ui/Image.hpp"

#include <string>

inline std::string pngBytes(int width, int height) {
    auto image = ui::Image::create(width, height, 1.0, true);
    return image ? image->pngData().value_or(std::string()) : std::string();
}
