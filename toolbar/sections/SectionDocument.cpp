#include "toolbar/sections/SectionDocument.hpp"

#include "ui/Screen.hpp"

namespace sections {

double byDevice(double phone, double tablet) {
    return ui::isTablet() ? tablet : phone;
}

const platform::Value& valueOf(const platform::Dictionary& dict, std::string_view key) {
    auto it = dict.find(key);
    return it == dict.end() ? platform::Value::null() : it->second;
}

std::optional<std::string> textOf(const platform::Value& dict, std::string_view key) {
    if (!dict.isDictionary() || !dict.has(key)) return std::nullopt;
    return dict[key].asString();
}

ui::Size sizeOf(const ui::ImagePtr& image) {
    return image ? image->size() : ui::Size{0, 0};
}

} // namespace sections
