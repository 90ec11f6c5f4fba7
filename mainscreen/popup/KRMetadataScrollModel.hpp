#pragma once
// The popup scrollers' stand-in content: six numbered pages and titles on coloured grounds, made
// once. Main thread only.

#include "mainscreen/timeline/KRHighlightableLabel.hpp"

#include <memory>
#include <vector>

class KRMetadataScrollModel {
public:
    static constexpr int ElementCount = 6;

    KRMetadataScrollModel();
    int count() const { return ElementCount; }
    // Index 0 to 5; nullptr outside.
    std::shared_ptr<KRHighlightableLabel> titleView(int index) const;
    std::shared_ptr<KRHighlightableLabel> contentView(int index) const;

private:
    std::vector<std::shared_ptr<KRHighlightableLabel>> titles_;
    std::vector<std::shared_ptr<KRHighlightableLabel>> pages_;
};
