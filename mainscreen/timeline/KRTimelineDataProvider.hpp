#pragma once
// What the timeline scrollers ask of the one provider that feeds them. Indices count from 0 in the
// provider's list. Main thread only.
//
// thumbSizeForIndex also answers for the index equal to the element count (one past the last);
// keyForIndex answers nullopt at or past the count; indexForKey answers -1 for an unknown key.

#include "ui/View.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

class KRTimelineDataProvider {
public:
    virtual ~KRTimelineDataProvider() = default;
    virtual long numberOfTimelineElements() = 0;
    virtual ui::ViewPtr viewForTimelineMainContent(size_t index, const ui::Rect& rect) = 0;
    virtual ui::ViewPtr viewForTimelineThumbContent(size_t index) = 0;
    virtual ui::ViewPtr viewForTimelineAccessory(size_t index, unsigned type) = 0;
    virtual ui::Size thumbSizeForIndex(size_t index) = 0;
    virtual std::optional<std::string> keyForIndex(size_t index) = 0;
    virtual long indexForKey(const std::string& key) = 0;
};
