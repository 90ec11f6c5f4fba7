/*
 * Fills the artist's picture grid from images. A copy is ordered by squareness() with higher
 * values first, keeping the document's order between equals. The first picture becomes wikiImage,
 * and up to KRCompositeImageView::Capacity of the rest go into the composite view. The images
 * member itself is left untouched.
 */
#include "toolbar/sections/KRInfoPanelImagesSection.hpp"

#include "toolbar/sections/KRCompositeImageView.hpp"
#include "toolbar/sections/SectionMeasures.hpp"

#include <algorithm>

std::optional<KRArtistMetadataImage>
KRInfoPanelImagesSection::pickNextImage(std::vector<KRArtistMetadataImage>& list) {
    // Erasing from the front shifts the rest down, so the next call returns the following image.
    if (list.empty()) return std::nullopt;
    KRArtistMetadataImage first = std::move(list.front());
    list.erase(list.begin());
    return first;
}

void KRInfoPanelImagesSection::createContent() {
    const double grid = sections::byDevice(115, 276);
    setContentHeight(grid + topMagin() + bottomMargin());
    const double m = sideMargin();
    auto composite =
        ui::make<KRCompositeImageView>(ui::Rect(m, topMagin(), contentSize().width - 2 * m, grid));
    std::vector<KRArtistMetadataImage> sorted = images;
    // Least square first; equal ones keep the document's order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.squareness() > b.squareness(); });
    // Reset first so an empty list leaves no picture from an earlier build.
    wikiImage.reset();
    if (auto first = pickNextImage(sorted)) wikiImage = first->url;
    for (int i = 0; i < KRCompositeImageView::Capacity; ++i) {
        auto next = pickNextImage(sorted);
        if (!next) break;
        composite->addImageFromUrl(next->url);
    }
    addSubview(composite);
    addTitle("Bilder", "metaImages");
    addMoreIcon();
}
