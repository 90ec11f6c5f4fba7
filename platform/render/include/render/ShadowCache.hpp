#pragma once
// A view's shadow, cast by the alpha of what the view draws: many copies of that shape, spread over
// the shadow's radius, each a pass over every pixel of the layer. The shadow depends on nothing of
// the content but its alpha, so it is kept with a copy of the alpha that cast it: a change that
// leaves the alpha as it was (a colour, a text's colour) costs a copy of the kept shadow, and one
// that changes the alpha in a few places (a border's opacity) casts the shadow again only around
// those places. A view new to the cache starts from the shadow of another cast the same way (a
// strip's tiles differ in a text or a picture, not in their shape). Either way the pixels are those of
// casting the whole shadow again: a kept shadow is used only for the same content placement, device matrix,
// clip and shadow, and the places cast again are whole device pixels under the clip the shadow was cast
// under.
//
// Off with the raster cache (tests compare against drawing everything again). Main thread only.

#include "ui/View.hpp"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace render {

// Casts the view's shadow of content (a pattern for cr whose alpha is the view's content) into
// cr's group, which must hold nothing yet: the shadow's pixels are the group's first.
void castShadow(cairo_t* cr, const ui::View& view, double opacity, cairo_pattern_t* content);

class ShadowCache {
public:
    // The shadows of the classic strip's tiles and lines at tablet size take about 8 MiB.
    static constexpr std::size_t MaxBytes = 24u << 20;
    // A shadow larger than this (a panel's as large as the window) is cast each time.
    static constexpr std::size_t MaxShadowBytes = 4u << 20;

    static ShadowCache& shared();
    void clear();
    std::size_t bytes() const { return bytes_; }

    struct Entry {
        std::weak_ptr<const ui::View> view; // tells a reused address from the view it was kept for
        std::vector<double> key;            // placement, matrix, clip and shadow
        int contentWidth = 0, contentHeight = 0;
        std::vector<std::uint8_t> alpha; // the content's alpha, a byte a pixel
        // The shadow's pixels, the group's stride a row: ARGB, or alpha alone for a black shadow
        // (whose colour channels are all zero).
        std::vector<std::uint8_t> shadow;
        bool alphaOnly = false;
        std::uint64_t lastUse = 0;
        std::size_t size() const { return alpha.size() + shadow.size(); }
    };
    // The entry kept for the view, created empty if there is none; nullptr when the cache is off.
    Entry* entryFor(const ui::View& view);
    // Another view's entry kept under key, or nullptr.
    const Entry* alike(const std::vector<double>& key, const Entry& besides) const;
    // Counts an entry's new pixels and drops the least recently used past MaxBytes (never entry).
    void account(Entry& entry, std::size_t before);

private:
    std::unordered_map<const ui::View*, Entry> entries_;
    std::size_t bytes_ = 0;
    std::uint64_t clock_ = 0;
    std::size_t sweepAt_ = 64;
};

} // namespace render
