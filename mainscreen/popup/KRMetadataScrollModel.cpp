/*
 * Makes six numbered title labels and six numbered page labels once, in the constructor, each on
 * the ground colour at its index. Lookups return the same shared label on each call, or nullptr
 * outside 0 to 5.
 */
#include "mainscreen/popup/KRMetadataScrollModel.hpp"

#include <array>

namespace {
// There is one ground per index, and ElementCount sizes the array, so the two counts must stay
// equal.
const std::array<ui::Color, KRMetadataScrollModel::ElementCount> Grounds = {
    ui::Color(0, 1, 0), ui::Color(0, 0, 1),       ui::Color(1, 0.5, 0),
    ui::Color(0, 1, 1), ui::Color(0.6, 0.4, 0.2), ui::Color(2.0 / 3, 2.0 / 3, 2.0 / 3)};

std::shared_ptr<KRHighlightableLabel> numbered(const char* word, int index) {
    auto label = ui::make<KRHighlightableLabel>();
    // Numbers shown start at 1: index 0 reads "Title 1" and "Page 1".
    label->setText(std::string(word) + " " + std::to_string(index + 1));
    label->setBackgroundColor(Grounds[static_cast<size_t>(index)]);
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

std::shared_ptr<KRHighlightableLabel> at(const std::vector<std::shared_ptr<KRHighlightableLabel>>& list,
                                         int index) {
    // A negative or too-large index gives nullptr instead of reading past the list.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : nullptr;
}
} // namespace

KRMetadataScrollModel::KRMetadataScrollModel() {
    for (int i = 0; i < ElementCount; ++i) {
        titles_.push_back(numbered("Title", i));
        pages_.push_back(numbered("Page", i));
    }
}

std::shared_ptr<KRHighlightableLabel> KRMetadataScrollModel::titleView(int index) const {
    return at(titles_, index);
}

std::shared_ptr<KRHighlightableLabel> KRMetadataScrollModel::contentView(int index) const {
    return at(pages_, index);
}
