/*
 * Places each added view in the next frame of a fixed seven-cell grid scaled for the device, and
 * hands the loading of each address's picture to loads_.
 */
#include "toolbar/sections/KRCompositeImageView.hpp"

#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "toolbar/sections/SectionMeasures.hpp"
#include "ui/ImageView.hpp"

namespace {
// The phone grid: 300 by 115 points with 3-point gaps; a tablet's is 2.4 times as large.
const ui::Rect PhoneFrames[KRCompositeImageView::Capacity] = {
    {0, 0, 96, 115},  {99, 0, 99, 56},   {201, 0, 48, 56},  {252, 0, 48, 56},
    {99, 59, 48, 56}, {150, 59, 48, 56}, {201, 59, 99, 56},
};
constexpr double TabletFactor = 2.4;
} // namespace

ui::Rect KRCompositeImageView::frameForImageIndex(int index) {
    if (index < 0 || index >= Capacity) return {};
    const ui::Rect phone = PhoneFrames[index];
    // On a tablet each frame is scaled by 2.4: index 1 becomes {237.6, 0, 237.6, 134.4}.
    const double f = sections::byDevice(1, TabletFactor);
    return {phone.x() * f, phone.y() * f, phone.width() * f, phone.height() * f};
}

void KRCompositeImageView::addViewToComposite(const ui::ViewPtr& view) {
    view->setFrame(frameForImageIndex(itemIndex_));
    addSubview(view);
    // The index keeps counting past Capacity, so views added later get the null rectangle.
    ++itemIndex_;
}

void KRCompositeImageView::addImageFromUrl(const std::string& url) {
    // An empty address neither adds a view nor advances the index.
    if (url.empty()) return;
    auto view = ui::make<ui::ImageView>();
    view->setBorder(0.5, ui::Color::white(0.267, 1));
    view->setContentMode(ui::ContentMode::AspectFill);
    view->setClipsToBounds(true);
    addViewToComposite(view);
    platform::logf("Loading url: %s", platform::loggableAddress(url).c_str());
    loads_.load(view, url);
}
