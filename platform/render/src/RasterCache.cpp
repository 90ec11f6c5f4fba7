/*
 * Keeps one rasterised picture per view, with a total byte budget. Entries are keyed by the view's
 * address and checked against a weak pointer, so a new view at a dead view's address is never
 * served the old pixels. find and isWorthAhead create and update an entry and its draw count;
 * isSteady reads that count to decide whether a raster is worth making, and store keeps it. store
 * needs an entry that one of those calls made first. bytes_ follows every kept surface, and evict
 * drops the least recently used rasters until the total is within MaxBytes.
 */
#include "render/RasterCache.hpp"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// A single file-level flag, so setEnabled affects the shared cache and every other instance.
bool enabled = true;

// Whether two keys are of the same content: the view's and its mask's.
bool sameContent(const RasterKey& a, const RasterKey& b) {
    // Matrix, phase and shadow fields are left out, so a raster whose key differs only in those
    // fields is kept rather than dropped.
    return a.generation == b.generation && a.mask == b.mask && a.maskGeneration == b.maskGeneration;
}

double fraction(double v) {
    // Uses floor, so negative values give a positive fraction: -2.25 gives 0.75.
    return v - std::floor(v);
}

std::size_t sizeOf(cairo_surface_t* surface) {
    // Counts the stride, so any row padding is included in the byte total.
    return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
           static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

} // namespace

RasterKey RasterKey::of(const ui::View& view, const cairo_matrix_t& m) {
    RasterKey key;
    key.generation = view.displayGeneration();
    const ui::Layer& layer = view.layer();
    key.shadowOpacity = view.presentation().shadowOpacity;
    // Shadow fields are filled only when the shadow shows, so colour changes to an invisible
    // shadow leave the key unchanged.
    if (key.shadowOpacity > 0) {
        key.shadowRed = layer.shadowColor.red;
        key.shadowGreen = layer.shadowColor.green;
        key.shadowBlue = layer.shadowColor.blue;
        key.shadowAlpha = layer.shadowColor.alpha;
        key.shadowX = layer.shadowOffset.width;
        key.shadowY = layer.shadowOffset.height;
        key.shadowRadius = layer.shadowRadius;
    }
    key.mask = view.layer().mask.get();
    key.maskGeneration = key.mask ? key.mask->displayGeneration() : 0;
    key.xx = m.xx;
    key.yx = m.yx;
    key.xy = m.xy;
    key.yy = m.yy;
    // Only the sub-pixel phase is kept: offsets 10.5 and 3.5 share a key, so whole-pixel moves
    // reuse the raster.
    key.phaseX = fraction(m.x0);
    key.phaseY = fraction(m.y0);
    return key;
}

void RasterCache::Raster::measureDrawn() {
    drawnX = drawnY = drawnWidth = drawnHeight = 0;
    cairo_surface_t* pixels = surface;
    if (!pixels || cairo_surface_get_type(pixels) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_surface_flush(pixels);
    const int width = cairo_image_surface_get_width(pixels), height = cairo_image_surface_get_height(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    const unsigned char* data = cairo_image_surface_get_data(pixels);
    // These start-up values mean that bottom stays -1 when no pixel has any alpha.
    int top = height, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        int first = 0;
        // Alpha is the top byte of each native ARGB32 word, and any alpha above zero counts as
        // drawn.
        while (first < width && (row[first] >> 24) == 0)
            ++first;
        if (first == width) continue;
        int last = width - 1;
        // Needs no bound, because the scan from the left already found a pixel with alpha in this
        // row.
        while ((row[last] >> 24) == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (bottom < 0) return;
    drawnX = left;
    drawnY = top;
    // For example, left 3 and right 7 give a width of 5.
    drawnWidth = right - left + 1;
    drawnHeight = bottom - top + 1;
}

RasterCache& RasterCache::shared() {
    static RasterCache cache;
    return cache;
}

void RasterCache::setEnabled(bool on) {
    enabled = on;
}

bool RasterCache::isEnabled() {
    return enabled;
}

RasterCache::Entry* RasterCache::entryFor(const ui::View& view) {
    auto at = entries_.find(&view);
    if (at == entries_.end()) return nullptr;
    // A view that died and left its address to a new one.
    if (at->second.view.lock().get() != &view) {
        // Dropping before erasing keeps bytes_ in step with the surfaces that are still kept.
        dropRaster(at->second);
        entries_.erase(at);
        return nullptr;
    }
    return &at->second;
}

const RasterCache::Raster* RasterCache::find(const ui::View& view, const RasterKey& key) {
    if (!enabled) return nullptr;
    Entry* entry = entryFor(view);
    if (!entry) {
        if (entries_.size() >= sweepAt_) {
            for (auto it = entries_.begin(); it != entries_.end();) {
                if (!it->second.view.expired()) {
                    ++it;
                    continue;
                }
                dropRaster(it->second);
                it = entries_.erase(it);
            }
            // With 100 live entries left after a sweep, the next sweep runs at 200. The threshold
            // never falls below 64.
            sweepAt_ = std::max<std::size_t>(64, entries_.size() * 2);
        }
        Entry fresh;
        fresh.view = view.weak_from_this();
        fresh.key = key;
        // The first sighting counts as one draw but never hits.
        fresh.sameDraws = 1;
        entries_.emplace(&view, std::move(fresh));
        return nullptr;
    }
    entry->lastUse = ++clock_;
    if (entry->key == key) {
        ++entry->sameDraws;
    } else {
        redrawnWith(*entry, key);
        entry->sameDraws = 1;
    }
    // A hit needs the exact key that the raster was made with.
    if (!entry->raster || !(entry->rasterKey == key)) return nullptr;
    entry->used = true;
    entry->wasted = false;
    ++hits_;
    return entry->raster.get();
}

void RasterCache::redrawnWith(Entry& entry, const RasterKey& key) {
    entry.key = key;
    if (!entry.raster || sameContent(entry.rasterKey, key)) return;
    // Marks a raster dropped before any hit, so isSteady then waits for four matching draws before
    // another is made.
    entry.wasted = !entry.used;
    dropRaster(entry);
}

bool RasterCache::isSteady(const ui::View& view, const RasterKey& key) const {
    if (!enabled) return false;
    auto at = entries_.find(&view);
    if (at == entries_.end() || !(at->second.key == key)) return false;
    // The view already holds a matching raster, so there is nothing to make.
    if (at->second.raster && at->second.rasterKey == key) return false;
    return at->second.sameDraws >= (at->second.wasted ? 4 : 1);
}

bool RasterCache::isWorthAhead(const ui::View& view, const RasterKey& key) {
    if (!enabled) return false;
    Entry* entry = entryFor(view);
    if (!entry) {
        Entry fresh;
        fresh.view = view.weak_from_this();
        fresh.key = key;
        // Only views owned by a shared_ptr get an entry.
        if (!fresh.view.expired()) entries_.emplace(&view, std::move(fresh));
        return false;
    }
    if (!(entry->key == key)) {
        entry->key = key;
        // Resets to 0, not 1, because a look ahead is not a draw.
        entry->sameDraws = 0;
        if (entry->raster && !sameContent(entry->rasterKey, key)) dropRaster(*entry);
        return false;
    }
    return !entry->raster || !(entry->rasterKey == key);
}

bool RasterCache::holds(const ui::View& view) const {
    auto at = entries_.find(&view);
    return at != entries_.end() && at->second.raster && at->second.view.lock().get() == &view;
}

const RasterCache::Raster* RasterCache::store(const ui::View& view, const RasterKey& key, Raster raster) {
    if (!enabled || !raster.surface) return nullptr;
    Entry* entry = entryFor(view);
    // Without an entry from find or isWorthAhead, nothing is kept.
    if (!entry) return nullptr;
    dropRaster(*entry);
    entry->key = key;
    entry->rasterKey = key;
    bytes_ += sizeOf(raster.surface);
    entry->raster = std::make_unique<Raster>(std::move(raster));
    // Stays unused until find returns it, which feeds the wasted mark.
    entry->used = false;
    entry->lastUse = ++clock_;
    const Raster* kept = entry->raster.get();
    evict();
    // Eviction may have taken the new raster itself when it alone is past the limit.
    return entry->raster ? kept : nullptr;
}

void RasterCache::clear() {
    entries_.clear();
    // Rasters are released with their entries, so the counter is reset rather than decreased entry
    // by entry.
    bytes_ = 0;
}

void RasterCache::dropRaster(Entry& entry) {
    if (!entry.raster) return;
    bytes_ -= sizeOf(entry.raster->surface);
    entry.raster.reset();
}

void RasterCache::evict() {
    // Each pass scans for the smallest lastUse. The newest raster has the highest clock, so it
    // goes last. The loop stops when no rasters remain.
    while (bytes_ > MaxBytes) {
        Entry* oldest = nullptr;
        for (auto& [view, entry] : entries_)
            if (entry.raster && (!oldest || entry.lastUse < oldest->lastUse)) oldest = &entry;
        if (!oldest) return;
        dropRaster(*oldest);
    }
}

} // namespace render
