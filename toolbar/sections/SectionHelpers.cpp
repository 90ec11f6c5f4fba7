/*
 * Helpers for the section kinds: the tablet choice, document lookups, a picture's size, and
 * loading a picture from an address into an image view.
 */
#include "toolbar/sections/SectionHelpers.hpp"

#include "radio/images/KRImageQ.hpp"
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

void loadImage(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    // Nothing is queued without a view or with an empty address.
    if (!view || url.empty()) return;
    // The load holds only a weak reference, so it does not keep the view alive; a view that is
    // gone when the picture arrives, or a load that gives no picture, is left alone.
    std::weak_ptr<ui::ImageView> weakView = view;
    KRImageQ::queueImageFromUrl(url, [weakView](const ui::ImagePtr& image) {
        auto target = weakView.lock();
        if (target && image) target->setImage(image);
    });
}

} // namespace sections
