#pragma once
// Pixels of views that are costly to draw (a shadow, a mask, or asking to be rasterised), kept
// between frames. An entry holds the view's layer as drawn at one device matrix; it is reused while
// nothing in the view has been marked for display and the view lands on the device at the same
// scale on whole pixels, so a reused entry gives the pixels that drawing the view again would (up
// to a step or two of rounding on a few antialiased edge pixels). Moving by whole device pixels (a
// scroll of whole pixels) keeps an entry; the renderer draws views at fractions of a pixel directly.
//
// A raster outlives a draw under another key while the view's content is the same (the same
// display generation and mask): drawn again under its own key, it is used again.
//
// A view is kept only after it has been drawn twice in a row with the same key: a view that
// changes every frame is drawn directly, as cheaply as before, and never costs a full raster. A
// view whose last raster was dropped before it was ever used (it changes every other frame or so)
// must be drawn the same way a few more times first.
//
// Main thread only, like the views.

#include "gfx/Cairo.hpp"
#include "ui/View.hpp"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace render {

// What a kept raster depends on besides the view's own position.
struct RasterKey {
    std::uint64_t generation = 0; // the view's display generation
    // The view's shadow as drawn: a shadow that goes and comes back as it was (a drawer's, on
    // while it is out) finds its raster again.
    double shadowRed = 0, shadowGreen = 0, shadowBlue = 0, shadowAlpha = 0;
    double shadowX = 0, shadowY = 0, shadowRadius = 0, shadowOpacity = 0;
    const ui::View* mask = nullptr; // the layer's mask view, drawn from outside the tree
    std::uint64_t maskGeneration = 0;
    double xx = 0, yx = 0, xy = 0, yy = 0; // the device matrix's linear part
    double phaseX = 0, phaseY = 0;         // its translation's fraction of a device pixel

    bool operator==(const RasterKey&) const = default;
    static RasterKey of(const ui::View& view, const cairo_matrix_t& device);
};

class RasterCache {
public:
    // Kept pixels past this are dropped, least recently used first: tiles of a long timeline at
    // tablet size take about 0.3 MiB each.
    static constexpr std::size_t MaxBytes = 64u << 20;

    struct Raster {
        gfx::CairoSurface surface;
        // Where the surface's top-left pixel lies, in device pixels, relative to the translation of
        // the device matrix it was drawn at (whole pixels, as both share one fraction).
        double offsetX = 0, offsetY = 0;
        // The part of the surface that holds any pixel that is not wholly transparent (surface
        // pixels; empty when none does): a view as large as the window that shows a small panel is
        // composited over the panel's pixels only.
        int drawnX = 0, drawnY = 0, drawnWidth = 0, drawnHeight = 0;
        // Finds the drawn part.
        void measureDrawn();
    };

    static RasterCache& shared();
    // Off: every lookup misses and nothing is kept (tests compare against drawing directly).
    static void setEnabled(bool enabled);
    static bool isEnabled();

    // The raster kept for the view under key, or nullptr. Records the key as the view's last one.
    const Raster* find(const ui::View& view, const RasterKey& key);
    // Whether the view was drawn with this key last time without being kept (worth keeping now).
    bool isSteady(const ui::View& view, const RasterKey& key) const;
    // Whether the view, not drawn under key yet, is worth rasterising before it is: nothing is kept
    // for it and it was seen under key before (on an earlier frame). Records the key.
    bool isWorthAhead(const ui::View& view, const RasterKey& key);
    // Whether pixels are kept for the view, under any key.
    bool holds(const ui::View& view) const;
    // Keeps raster for the view; the raster kept, or nullptr when it could not be kept.
    const Raster* store(const ui::View& view, const RasterKey& key, Raster raster);
    void clear();
    std::size_t bytes() const { return bytes_; }
    // Lookups answered with kept pixels so far.
    std::size_t hits() const { return hits_; }

private:
    struct Entry {
        std::weak_ptr<const ui::View> view; // tells a reused address from the view it was kept for
        RasterKey key;                      // the view's last draw's
        std::unique_ptr<Raster> raster;
        // What the raster was kept under: while the view's content stays the same, a raster of
        // another key stays, as that key may come back (a shadow that goes and comes back).
        RasterKey rasterKey;
        std::uint64_t lastUse = 0;
        int sameDraws = 0;   // draws in a row with key, this one included
        bool used = false;   // the raster was drawn from at least once
        bool wasted = false; // the last raster was dropped unused: this view changes often
    };
    Entry* entryFor(const ui::View& view);
    // The entry's last draw now has key: its raster goes when it can no longer match.
    void redrawnWith(Entry& entry, const RasterKey& key);
    void dropRaster(Entry& entry);
    void evict();

    std::unordered_map<const ui::View*, Entry> entries_;
    std::size_t bytes_ = 0;
    std::size_t hits_ = 0;
    std::uint64_t clock_ = 0;
    std::size_t sweepAt_ = 64;
};

} // namespace render
