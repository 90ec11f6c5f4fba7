#include "render/ShadowCache.hpp"

#include "render/RasterCache.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace render {

namespace {

struct Shift {
    double x, y;
};

// Where each copy of the shape lands, in user space: the shadow's offset plus points spread over
// its radius on two rings. Copies move by whole device pixels: a copy at a fraction of a pixel is
// resampled through a filter, many times the cost of a plain copy, for a softness the blur does
// not need.
std::vector<Shift> copyShifts(const ui::Layer& layer, const cairo_matrix_t& m) {
    const int rings = layer.shadowRadius > 0 ? 2 : 0;
    const int perRing = 8;
    const bool aligned = m.xy == 0 && m.yx == 0 && m.xx != 0 && m.yy != 0;
    std::vector<Shift> shifts;
    shifts.reserve(1 + rings * perRing);
    auto add = [&](double dx, double dy) {
        dx += layer.shadowOffset.width;
        dy += layer.shadowOffset.height;
        if (aligned) {
            dx = std::round(dx * m.xx) / m.xx;
            dy = std::round(dy * m.yy) / m.yy;
        }
        shifts.push_back({dx, dy});
    };
    add(0, 0);
    for (int ring = 1; ring <= rings; ++ring) {
        double r = layer.shadowRadius * ring / rings;
        for (int i = 0; i < perRing; ++i)
            add(r * std::cos(i * M_PI / 4), r * std::sin(i * M_PI / 4));
    }
    return shifts;
}

// The shadow follows the alpha of what the view draws; its blur is approximated by copies of that
// shape spread over the radius.
void stamp(cairo_t* cr, const ui::Layer& layer, double opacity, cairo_pattern_t* content) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const std::vector<Shift> shifts = copyShifts(layer, m);
    const double alpha = opacity / static_cast<double>(shifts.size());
    const ui::Color& c = layer.shadowColor;
    for (const Shift& s : shifts) {
        cairo_save(cr);
        cairo_translate(cr, s.x, s.y);
        cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alpha);
        cairo_mask(cr, content);
        cairo_restore(cr);
    }
}

struct Pixels {
    unsigned char* data = nullptr;
    int width = 0, height = 0, stride = 0;
    std::uint32_t at(int x, int y) const {
        std::uint32_t p;
        std::memcpy(&p, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
        return p;
    }
};

bool imagePixels(cairo_surface_t* surface, Pixels& out) {
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(surface);
    out = {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
           cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
    return out.data && out.width > 0 && out.height > 0;
}

// A box of device pixels, ends exclusive.
struct Box {
    int x0, y0, x1, y1;
    long area() const { return static_cast<long>(x1 - x0) * (y1 - y0); }
};

// What the shadow of one view in one group depends on, and where its pixels are.
struct Cast {
    std::vector<double> key;
    cairo_surface_t* targetSurface = nullptr;
    Pixels target, content;
    double targetOffsetX = 0, targetOffsetY = 0;
    int shiftX = 0, shiftY = 0; // a content pixel's place in the target, less its own
    Box reach{0, 0, 0, 0};      // how far a content pixel's alpha carries in the shadow
    bool wholePixelClip = true; // the group's clip cuts no pixel
    bool alphaOnly = false;
};

bool integral(double v) {
    return std::fabs(v - std::round(v)) < 1e-9;
}

bool describe(cairo_t* cr, const ui::View& view, double opacity, cairo_pattern_t* content, Cast& cast) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx == 0 || m.yy == 0) return false;
    cairo_surface_t* source = nullptr;
    cairo_matrix_t pm;
    if (cairo_pattern_get_type(content) != CAIRO_PATTERN_TYPE_SURFACE ||
        cairo_pattern_get_surface(content, &source) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_pattern_get_matrix(content, &pm);
    if (pm.xx != m.xx || pm.yy != m.yy || pm.xy != 0 || pm.yx != 0) return false;
    cast.targetSurface = cairo_get_group_target(cr);
    if (!imagePixels(cast.targetSurface, cast.target) || !imagePixels(source, cast.content)) return false;
    const std::size_t shadowBytes = static_cast<std::size_t>(cast.target.stride) * cast.target.height;
    if (shadowBytes > ShadowCache::MaxShadowBytes) return false;

    double contentOffsetX = 0, contentOffsetY = 0;
    cairo_surface_get_device_offset(cast.targetSurface, &cast.targetOffsetX, &cast.targetOffsetY);
    cairo_surface_get_device_offset(source, &contentOffsetX, &contentOffsetY);
    // User space lands on target pixels at m + target offset, on content pixels at pm + its offset.
    const double originX = m.x0 + cast.targetOffsetX, originY = m.y0 + cast.targetOffsetY;
    const double shiftX = originX - (pm.x0 + contentOffsetX), shiftY = originY - (pm.y0 + contentOffsetY);
    if (!integral(shiftX) || !integral(shiftY)) return false;
    cast.shiftX = static_cast<int>(std::lround(shiftX));
    cast.shiftY = static_cast<int>(std::lround(shiftY));

    const ui::Layer& layer = view.layer();
    const ui::Color& c = layer.shadowColor;
    cast.alphaOnly = c.red == 0 && c.green == 0 && c.blue == 0;
    cast.key = {double(cast.target.width),
                double(cast.target.height),
                double(cast.target.stride),
                double(cast.content.width),
                double(cast.content.height),
                m.xx,
                m.yy,
                originX,
                originY,
                shiftX,
                shiftY,
                c.red,
                c.green,
                c.blue,
                c.alpha,
                layer.shadowOffset.width,
                layer.shadowOffset.height,
                layer.shadowRadius,
                opacity};

    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    const bool listed = clip->status == CAIRO_STATUS_SUCCESS;
    if (listed) {
        for (int i = 0; i < clip->num_rectangles; ++i) {
            const cairo_rectangle_t& r = clip->rectangles[i];
            double xs[2] = {r.x * m.xx + originX, (r.x + r.width) * m.xx + originX};
            double ys[2] = {r.y * m.yy + originY, (r.y + r.height) * m.yy + originY};
            const double box[4] = {std::min(xs[0], xs[1]), std::min(ys[0], ys[1]), std::max(xs[0], xs[1]),
                                   std::max(ys[0], ys[1])};
            for (double v : box) {
                cast.key.push_back(v);
                cast.wholePixelClip = cast.wholePixelClip && integral(v);
            }
        }
    }
    cairo_rectangle_list_destroy(clip);
    if (!listed) return false;

    cast.reach = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Shift& s : copyShifts(layer, m)) {
        const double dx = s.x * m.xx, dy = s.y * m.yy;
        // A pixel more each way for the filter of a copy that lands between pixels.
        cast.reach.x0 = std::min(cast.reach.x0, static_cast<int>(std::floor(dx)) - 1);
        cast.reach.y0 = std::min(cast.reach.y0, static_cast<int>(std::floor(dy)) - 1);
        cast.reach.x1 = std::max(cast.reach.x1, static_cast<int>(std::ceil(dx)) + 1);
        cast.reach.y1 = std::max(cast.reach.y1, static_cast<int>(std::ceil(dy)) + 1);
    }
    return true;
}

void keepAlpha(const Pixels& content, std::vector<std::uint8_t>& alpha) {
    alpha.resize(static_cast<std::size_t>(content.width) * content.height);
    std::uint8_t* out = alpha.data();
    for (int y = 0; y < content.height; ++y)
        for (int x = 0; x < content.width; ++x)
            *out++ = static_cast<std::uint8_t>(content.at(x, y) >> 24);
}

// Where the content's alpha differs from the kept one, in cells of the content's pixels (the
// kept alpha becomes the content's).
constexpr int Cell = 32;
std::vector<Box> changedAlpha(const Pixels& content, std::vector<std::uint8_t>& kept) {
    const int columns = (content.width + Cell - 1) / Cell;
    std::vector<Box> cells;
    std::vector<Box> rowCells;
    for (int y0 = 0; y0 < content.height; y0 += Cell) {
        rowCells.assign(static_cast<std::size_t>(columns), Box{INT_MAX, INT_MAX, INT_MIN, INT_MIN});
        bool any = false;
        for (int y = y0; y < std::min(content.height, y0 + Cell); ++y) {
            std::uint8_t* row = kept.data() + static_cast<std::size_t>(y) * content.width;
            const auto* pixels = reinterpret_cast<const std::uint32_t*>(
                content.data + static_cast<std::ptrdiff_t>(y) * content.stride);
            for (int x = 0; x < content.width; ++x) {
                const auto a = static_cast<std::uint8_t>(pixels[x] >> 24);
                if (a == row[x]) continue;
                row[x] = a;
                Box& cell = rowCells[static_cast<std::size_t>(x / Cell)];
                cell.x0 = std::min(cell.x0, x);
                cell.x1 = std::max(cell.x1, x + 1);
                cell.y0 = std::min(cell.y0, y);
                cell.y1 = std::max(cell.y1, y + 1);
                any = true;
            }
        }
        if (!any) continue;
        for (const Box& cell : rowCells)
            if (cell.x1 > cell.x0) cells.push_back(cell);
    }
    return cells;
}

// The shadow's pixels of box (the target's) from the kept shadow into the target, or back.
void copyShadow(const Cast& cast, ShadowCache::Entry& entry, const Box& box, bool toTarget) {
    const int bytesPerPixel = entry.alphaOnly ? 1 : 4;
    const std::size_t keptStride = static_cast<std::size_t>(cast.target.width) * bytesPerPixel;
    for (int y = box.y0; y < box.y1; ++y) {
        auto* pixels = reinterpret_cast<std::uint32_t*>(cast.target.data +
                                                        static_cast<std::ptrdiff_t>(y) * cast.target.stride);
        std::uint8_t* kept =
            entry.shadow.data() + y * keptStride + static_cast<std::size_t>(box.x0) * bytesPerPixel;
        if (!entry.alphaOnly) {
            if (toTarget)
                std::memcpy(pixels + box.x0, kept, static_cast<std::size_t>(box.x1 - box.x0) * 4);
            else
                std::memcpy(kept, pixels + box.x0, static_cast<std::size_t>(box.x1 - box.x0) * 4);
            continue;
        }
        for (int x = box.x0; x < box.x1; ++x, ++kept) {
            if (toTarget)
                pixels[x] = std::uint32_t(*kept) << 24;
            else
                *kept = static_cast<std::uint8_t>(pixels[x] >> 24);
        }
    }
}

Box whole(const Pixels& p) {
    return {0, 0, p.width, p.height};
}

} // namespace

void castShadow(cairo_t* cr, const ui::View& view, double opacity, cairo_pattern_t* content) {
    const ui::Layer& layer = view.layer();
    Cast cast;
    ShadowCache::Entry* entry = nullptr;
    if (describe(cr, view, opacity, content, cast)) entry = ShadowCache::shared().entryFor(view);
    if (!entry) {
        stamp(cr, layer, opacity, content);
        return;
    }
    ShadowCache& cache = ShadowCache::shared();
    const std::size_t before = entry->size();
    if (entry->key != cast.key) {
        // A view new to the cache (the next tile of a strip) is most often one of many alike:
        // the same shape cast the same way, with a different text or picture. Its shadow is then
        // that of another such view, cast again where their alphas differ.
        if (const ShadowCache::Entry* alike = cache.alike(cast.key, *entry)) {
            entry->key = alike->key;
            entry->alphaOnly = alike->alphaOnly;
            entry->alpha = alike->alpha;
            entry->shadow = alike->shadow;
        }
    }
    if (entry->key != cast.key) {
        stamp(cr, layer, opacity, content);
        cairo_surface_flush(cast.targetSurface);
        entry->key = std::move(cast.key);
        entry->alphaOnly = cast.alphaOnly;
        keepAlpha(cast.content, entry->alpha);
        entry->shadow.resize(static_cast<std::size_t>(cast.target.width) * cast.target.height *
                             (cast.alphaOnly ? 1 : 4));
        copyShadow(cast, *entry, whole(cast.target), false);
        cache.account(*entry, before);
        return;
    }
    const std::vector<Box> cells = changedAlpha(cast.content, entry->alpha);
    // Where the changed alpha carries in the shadow, in the target's pixels.
    std::vector<Box> again;
    long area = 0;
    for (const Box& cell : cells) {
        Box b{std::max(0, cell.x0 + cast.shiftX + cast.reach.x0),
              std::max(0, cell.y0 + cast.shiftY + cast.reach.y0),
              std::min(cast.target.width, cell.x1 + cast.shiftX + cast.reach.x1),
              std::min(cast.target.height, cell.y1 + cast.shiftY + cast.reach.y1)};
        if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
        again.push_back(b);
        area += b.area();
    }
    // Cast again where the change carries, or everywhere when that is most of it or the clip cuts
    // pixels (an edge pixel under a clip is cast in proportion to the clip's cover, which a second
    // clip would change).
    const bool everywhere = !again.empty() && (!cast.wholePixelClip || area * 2 > whole(cast.target).area());
    if (!everywhere) copyShadow(cast, *entry, whole(cast.target), true);
    if (everywhere || !again.empty()) {
        if (everywhere) {
            stamp(cr, layer, opacity, content);
        } else {
            for (const Box& b : again)
                for (int y = b.y0; y < b.y1; ++y)
                    std::memset(cast.target.data + static_cast<std::ptrdiff_t>(y) * cast.target.stride +
                                    b.x0 * 4,
                                0, static_cast<std::size_t>(b.x1 - b.x0) * 4);
            cairo_surface_mark_dirty(cast.targetSurface);
            cairo_save(cr);
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            cairo_identity_matrix(cr);
            for (const Box& b : again)
                cairo_rectangle(cr, b.x0 - cast.targetOffsetX, b.y0 - cast.targetOffsetY, b.x1 - b.x0,
                                b.y1 - b.y0);
            cairo_clip(cr);
            cairo_set_matrix(cr, &m);
            stamp(cr, layer, opacity, content);
            cairo_restore(cr);
        }
        cairo_surface_flush(cast.targetSurface);
        if (everywhere) {
            copyShadow(cast, *entry, whole(cast.target), false);
        } else {
            for (const Box& b : again)
                copyShadow(cast, *entry, b, false);
        }
    } else {
        cairo_surface_mark_dirty(cast.targetSurface);
    }
    cache.account(*entry, before);
}

ShadowCache& ShadowCache::shared() {
    static ShadowCache cache;
    return cache;
}

ShadowCache::Entry* ShadowCache::entryFor(const ui::View& view) {
    if (!RasterCache::isEnabled()) return nullptr;
    std::weak_ptr<const ui::View> weak = view.weak_from_this();
    if (weak.expired()) return nullptr;
    if (entries_.size() >= sweepAt_ && !entries_.count(&view)) {
        std::erase_if(entries_, [this](const auto& kept) {
            if (!kept.second.view.expired()) return false;
            bytes_ -= kept.second.size();
            return true;
        });
        sweepAt_ = std::max<std::size_t>(64, entries_.size() * 2);
    }
    Entry& entry = entries_[&view];
    if (entry.view.lock().get() != &view) {
        bytes_ -= entry.size();
        entry = Entry{};
        entry.view = std::move(weak);
    }
    entry.lastUse = ++clock_;
    return &entry;
}

void ShadowCache::account(Entry& entry, std::size_t before) {
    bytes_ += entry.size();
    bytes_ -= before;
    while (bytes_ > MaxBytes) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (&it->second != &entry &&
                (oldest == entries_.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == entries_.end()) return;
        bytes_ -= oldest->second.size();
        entries_.erase(oldest);
    }
}

const ShadowCache::Entry* ShadowCache::alike(const std::vector<double>& key, const Entry& besides) const {
    for (const auto& [view, entry] : entries_)
        if (&entry != &besides && entry.key == key && !entry.view.expired()) return &entry;
    return nullptr;
}

void ShadowCache::clear() {
    entries_.clear();
    bytes_ = 0;
}

} // namespace render
