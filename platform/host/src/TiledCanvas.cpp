#include "TiledCanvas.hpp"

#include "gfx/Cairo.hpp"
#include "render/SurfacePool.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtk/gtk.h>

G_BEGIN_DECLS
#define SKORA_TYPE_TILED_CANVAS (skora_tiled_canvas_get_type())
G_DECLARE_FINAL_TYPE(SkoraTiledCanvas, skora_tiled_canvas, SKORA, TILED_CANVAS, GtkWidget)
G_END_DECLS

struct _SkoraTiledCanvas {
    GtkWidget parent_instance;
    host::CanvasTiles* tiles;
};

G_DEFINE_TYPE(SkoraTiledCanvas, skora_tiled_canvas, GTK_TYPE_WIDGET)

namespace {
// A pattern of pixels that nothing changes any more, held by every copy of the pattern (the node's
// recording keeps one). A surface painted into a recording would instead be held through a snapshot
// that Cairo copies out in full as the surface goes, a second copy of every tile it is let go.
cairo_pattern_t* keptPixels(cairo_surface_t* pixels, int width, int height) {
    cairo_pattern_t* pattern =
        cairo_pattern_create_raster_source(pixels, CAIRO_CONTENT_COLOR_ALPHA, width, height);
    cairo_raster_source_pattern_set_acquire(
        pattern,
        [](cairo_pattern_t*, void* data, cairo_surface_t*, const cairo_rectangle_int_t*) {
            return cairo_surface_reference(static_cast<cairo_surface_t*>(data));
        },
        [](cairo_pattern_t*, void*, cairo_surface_t* surface) { cairo_surface_destroy(surface); });
    cairo_raster_source_pattern_set_copy(pattern, [](cairo_pattern_t*, void* data, const cairo_pattern_t*) {
        cairo_surface_reference(static_cast<cairo_surface_t*>(data));
        return CAIRO_STATUS_SUCCESS;
    });
    cairo_raster_source_pattern_set_finish(pattern, [](cairo_pattern_t*, void* data) {
        cairo_surface_destroy(static_cast<cairo_surface_t*>(data));
    });
    return pattern;
}

void snapshotCanvas(GtkWidget* widget, GtkSnapshot* snapshot) {
    host::CanvasTiles* tiles = SKORA_TILED_CANVAS(widget)->tiles;
    if (!tiles) return;
    // The whole window at most is painted, in device pixels.
    if (GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget))) {
        const int scale = gdk_surface_get_scale_factor(surface);
        tiles->sharedPixels().framePainting(widget, gdk_surface_get_width(surface) * scale,
                                            gdk_surface_get_height(surface) * scale);
    }
    tiles->snapshot(snapshot);
}
} // namespace

static void skora_tiled_canvas_class_init(SkoraTiledCanvasClass* klass) {
    GTK_WIDGET_CLASS(klass)->snapshot = snapshotCanvas;
}

static void skora_tiled_canvas_init(SkoraTiledCanvas* self) {
    self->tiles = nullptr;
}

namespace host {

GtkWidget* newTiledCanvas(CanvasTiles& tiles) {
    auto* canvas = SKORA_TILED_CANVAS(g_object_new(SKORA_TYPE_TILED_CANVAS, nullptr));
    canvas->tiles = &tiles;
    return GTK_WIDGET(canvas);
}

CanvasTiles::~CanvasTiles() {
    drop();
}

void CanvasTiles::drop() {
    for (Tile& tile : tiles_)
        if (tile.node) gsk_render_node_unref(tile.node);
    tiles_.clear();
    for (Tile& patch : patches_)
        if (patch.node) gsk_render_node_unref(patch.node);
    patches_.clear();
    if (whole_) gsk_render_node_unref(whole_);
    whole_ = nullptr;
}

void CanvasTiles::reset(ui::ImagePtr pixels, double scale) {
    drop();
    pixels_ = std::move(pixels);
    scale_ = scale > 0 ? scale : 1;
    columns_ = rows_ = 0;
    if (!pixels_) return;
    const int width = pixels_->pixelWidth(), height = pixels_->pixelHeight();
    columns_ = (width + TilePixels - 1) / TilePixels;
    rows_ = (height + TilePixels - 1) / TilePixels;
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            Tile tile;
            tile.x = column * TilePixels;
            tile.y = row * TilePixels;
            tile.width = std::min(TilePixels, width - tile.x);
            tile.height = std::min(TilePixels, height - tile.y);
            tiles_.push_back(tile);
        }
    }
}

void CanvasTiles::invalidate(const ui::Rect& rect) {
    if (tiles_.empty() || rect.isEmpty()) return;
    // Whole device pixels covering the rect, as the backing store redraws them.
    Tile changed;
    changed.x = std::max(0, int(std::floor(rect.minX() * scale_)));
    changed.y = std::max(0, int(std::floor(rect.minY() * scale_)));
    changed.width = std::min(pixels_->pixelWidth(), int(std::ceil(rect.maxX() * scale_))) - changed.x;
    changed.height = std::min(pixels_->pixelHeight(), int(std::ceil(rect.maxY() * scale_))) - changed.y;
    if (changed.width <= 0 || changed.height <= 0) return;

    // A kept patch left by an earlier, larger change would be made again whole for every change on
    // it (a title moving inside a strip that changed once pays for the strip on every tick): it goes
    // into its tiles once instead, and the change then gets a patch of its own. One already to be
    // made again in this frame costs the change nothing more.
    std::vector<Tile> outgrown;
    std::erase_if(patches_, [&](Tile& patch) {
        if (!patch.node || !patch.intersects(changed) || patch.area() <= changed.area() * 2) return false;
        gsk_render_node_unref(patch.node);
        outgrown.push_back(patch);
        return true;
    });
    for (const Tile& patch : outgrown)
        dropTiles(patch);

    // Every patch over a changed pixel is made again, so that the topmost node over a pixel is never
    // older than the pixel.
    bool covered = false;
    for (Tile& patch : patches_) {
        if (!patch.intersects(changed)) continue;
        if (patch.node) gsk_render_node_unref(patch.node);
        patch.node = nullptr;
        covered = covered || patch.contains(changed);
    }
    if (covered) return;

    long tileArea = 0;
    bool tilesKept = true;
    for (int row = changed.y / TilePixels; row <= (changed.y + changed.height - 1) / TilePixels; ++row) {
        for (int column = changed.x / TilePixels; column <= (changed.x + changed.width - 1) / TilePixels;
             ++column) {
            const Tile& tile = tiles_[std::size_t(row * columns_ + column)];
            tileArea += tile.area();
            tilesKept = tilesKept && (tile.node || tile.inWhole);
        }
    }
    if (tilesKept && changed.area() * 2 <= tileArea) {
        patches_.push_back(changed);
        if (patches_.size() > MaxPatches) foldPatches();
        return;
    }
    dropTiles(changed);
}

void CanvasTiles::dropTiles(const Tile& area) {
    const int left = area.x / TilePixels, top = area.y / TilePixels;
    const int right = (area.x + area.width - 1) / TilePixels,
              bottom = (area.y + area.height - 1) / TilePixels;
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            Tile& tile = tiles_[std::size_t(row * columns_ + column)];
            if (tile.node) gsk_render_node_unref(tile.node);
            tile.node = nullptr;
            tile.inWhole = false;
        }
    }
    // Patches inside the tiles made again are no longer needed.
    Tile remade;
    remade.x = left * TilePixels;
    remade.y = top * TilePixels;
    remade.width = std::min(pixels_->pixelWidth(), (right + 1) * TilePixels) - remade.x;
    remade.height = std::min(pixels_->pixelHeight(), (bottom + 1) * TilePixels) - remade.y;
    std::erase_if(patches_, [&remade](const Tile& patch) {
        if (!remade.contains(patch)) return false;
        if (patch.node) gsk_render_node_unref(patch.node);
        return true;
    });
}

void CanvasTiles::foldPatches() {
    std::vector<Tile> folded;
    folded.swap(patches_);
    for (Tile& patch : folded) {
        if (patch.node) gsk_render_node_unref(patch.node);
        patch.node = nullptr;
        dropTiles(patch);
    }
}

GskRenderNode* CanvasTiles::makeNode(const Tile& tile, bool opaqueOnly) const {
    // A copy of the tile's pixels of its own, as the backing store goes on changing under it, in
    // pixels from the pool (each of which is written here): a frame that changes the whole window
    // remakes every tile, and fresh surfaces would be cleared first only to be overwritten.
    gfx::CairoSurface copy = render::SurfacePool::shared().take(tile.width, tile.height,
                                                                render::SurfacePool::Contents::Overwritten);
    if (cairo_surface_status(copy) != CAIRO_STATUS_SUCCESS) return nullptr;
    cairo_surface_t* source = pixels_->surface();
    cairo_surface_flush(source);
    // Drawn over the tiles, a pixel that is not opaque would let the older pixel under it through.
    opaqueOnly = opaqueOnly && cairo_image_surface_get_format(source) == CAIRO_FORMAT_ARGB32;
    const int sourceStride = cairo_image_surface_get_stride(source);
    const int copyStride = cairo_image_surface_get_stride(copy);
    const unsigned char* from = cairo_image_surface_get_data(source) + tile.y * sourceStride + tile.x * 4;
    unsigned char* to = cairo_image_surface_get_data(copy);
    for (int row = 0; row < tile.height; ++row) {
        std::memcpy(to + row * copyStride, from + row * sourceStride, std::size_t(tile.width) * 4);
        if (opaqueOnly) {
            const auto* pixel = reinterpret_cast<const std::uint32_t*>(to + row * copyStride);
            for (int column = 0; column < tile.width; ++column)
                if ((pixel[column] >> 24) != 0xff) return nullptr;
        }
    }
    cairo_surface_mark_dirty(copy);

    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(float(tile.x / scale_), float(tile.y / scale_), float(tile.width / scale_),
                           float(tile.height / scale_));
    GskRenderNode* node = gsk_cairo_node_new(&bounds);
    cairo_t* cr = gsk_cairo_node_get_draw_context(node);
    cairo_scale(cr, 1 / scale_, 1 / scale_);
    cairo_pattern_t* kept = keptPixels(copy.release(), tile.width, tile.height);
    cairo_matrix_t placed;
    cairo_matrix_init_translate(&placed, -tile.x, -tile.y);
    cairo_pattern_set_matrix(kept, &placed);
    cairo_pattern_set_filter(kept, CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, kept);
    cairo_pattern_destroy(kept);
    cairo_paint(cr);
    cairo_destroy(cr);
    return node;
}

void CanvasTiles::makeWhole() {
    Tile all;
    all.width = pixels_->pixelWidth();
    all.height = pixels_->pixelHeight();
    GskRenderNode* node = makeNode(all, false);
    if (!node) return;
    if (whole_) gsk_render_node_unref(whole_);
    whole_ = node;
    for (Tile& tile : tiles_) {
        if (tile.node) gsk_render_node_unref(tile.node);
        tile.node = nullptr;
        tile.inWhole = true;
    }
    for (Tile& patch : patches_)
        if (patch.node) gsk_render_node_unref(patch.node);
    patches_.clear();
    lastRefreshed_ += tiles_.size();
    lastPixels_ += std::size_t(all.area());
}

void CanvasTiles::splitWhole() {
    for (Tile& tile : tiles_) {
        if (!tile.inWhole) continue;
        tile.inWhole = false;
        tile.node = makeNode(tile, false);
        ++lastRefreshed_;
        lastPixels_ += std::size_t(tile.area());
    }
    if (whole_) gsk_render_node_unref(whole_);
    whole_ = nullptr;
}

void CanvasTiles::snapshot(GtkSnapshot* snapshot) {
    lastRefreshed_ = 0;
    lastPixels_ = 0;
    ++frames_;
    if (!pixels_) return;
    // GTK's Cairo renderer copies the first node it draws into a cleared frame as it is, where each
    // tile of a change over most of the window would be copied once more and then blended into the
    // frame: such a change becomes one node of the whole window.
    const auto stale = std::count_if(tiles_.begin(), tiles_.end(),
                                     [](const Tile& tile) { return !tile.node && !tile.inWhole; });
    if (stale > 0 && std::size_t(stale) * 2 >= tiles_.size()) makeWhole();
    // Patches first: one whose pixels cannot lie over its tiles has the tiles made again instead.
    std::vector<Tile> unfit;
    std::erase_if(patches_, [&](Tile& patch) {
        if (patch.node) return false;
        patch.node = makeNode(patch, true);
        if (patch.node) {
            lastPixels_ += std::size_t(patch.area());
            return false;
        }
        unfit.push_back(patch);
        return true;
    });
    for (const Tile& area : unfit)
        dropTiles(area);
    for (Tile& tile : tiles_) {
        if (tile.node || tile.inWhole) continue;
        // Over the whole window's node, a pixel that is not opaque would let the older one under it
        // through: that node then gives way to tiles of their own.
        tile.node = makeNode(tile, whole_ != nullptr);
        if (!tile.node && whole_) {
            splitWhole();
            tile.node = makeNode(tile, false);
        }
        ++lastRefreshed_;
        lastPixels_ += std::size_t(tile.area());
    }
    if (whole_ && std::none_of(tiles_.begin(), tiles_.end(), [](const Tile& tile) { return tile.inWhole; })) {
        gsk_render_node_unref(whole_);
        whole_ = nullptr;
    }
    if (whole_) gtk_snapshot_append_node(snapshot, whole_);
    for (const Tile& tile : tiles_)
        if (tile.node) gtk_snapshot_append_node(snapshot, tile.node);
    for (const Tile& patch : patches_)
        gtk_snapshot_append_node(snapshot, patch.node);
}

} // namespace host
