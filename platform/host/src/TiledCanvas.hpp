#pragma once
// The widget that shows the retained pixels: the pixels cut into tiles, each handed to GTK as a
// render node of its own that is kept until something inside the tile is redrawn. GTK compares a
// frame's nodes with the last frame's, so unchanged tiles cost nothing on the way to the screen:
// only the area of the nodes that changed is painted into the window and sent to the display
// server. A change much smaller than the tiles under it (a label's text moving 25 times a second)
// becomes a patch instead: a node of just the changed pixels laid over the tiles, kept and made
// again in place, so that such a change costs its own area. A change over most of the window (a
// fade, a slide) becomes one node of the whole window instead, under the tiles changed later. Main
// thread only.

#include "SharedPixelsKeeper.hpp"
#include "ui/Geometry.hpp"
#include "ui/Image.hpp"

#include <cstddef>
#include <gtk/gtk.h>
#include <vector>

namespace host {

class CanvasTiles {
public:
    // Device pixels a side: small enough that a label's change stays near the label's size,
    // large enough that a whole window is a few dozen nodes.
    static constexpr int TilePixels = 128;

    CanvasTiles() = default;
    ~CanvasTiles();
    CanvasTiles(const CanvasTiles&) = delete;
    CanvasTiles& operator=(const CanvasTiles&) = delete;

    // New pixels (a new size or scale): every tile is made again from them.
    void reset(ui::ImagePtr pixels, double scale);
    // The pixels changed inside rect (points): the tiles it touches are made again.
    void invalidate(const ui::Rect& rect);
    void snapshot(GtkSnapshot* snapshot);

    // How many tiles the last snapshot made anew, and how many there are.
    std::size_t lastRefreshed() const { return lastRefreshed_; }
    std::size_t count() const { return tiles_.size(); }
    // Device pixels the last snapshot copied into new nodes (tiles and patches).
    std::size_t lastPixelsRefreshed() const { return lastPixels_; }
    // Snapshots taken so far (frames GTK drew of the canvas).
    std::size_t frames() const { return frames_; }
    SharedPixelsKeeper& sharedPixels() { return sharedPixels_; }

private:
    struct Tile {
        int x = 0, y = 0, width = 0, height = 0; // device pixels
        GskRenderNode* node = nullptr;
        bool inWhole = false; // drawn by the whole window's node, not a node of its own

        long area() const { return long(width) * height; }
        bool intersects(const Tile& o) const {
            return x < o.x + o.width && o.x < x + width && y < o.y + o.height && o.y < y + height;
        }
        bool contains(const Tile& o) const {
            return x <= o.x && y <= o.y && o.x + o.width <= x + width && o.y + o.height <= y + height;
        }
    };
    // Patches pile up no further than this; past it they are folded into their tiles.
    static constexpr std::size_t MaxPatches = 8;

    // A node of the pixels under tile, or none when they have to be drawn over a tile (a patch)
    // and are not all opaque.
    GskRenderNode* makeNode(const Tile& tile, bool opaqueOnly) const;
    void dropTiles(const Tile& area);
    void foldPatches();
    void makeWhole();
    void splitWhole();
    void drop();

    ui::ImagePtr pixels_;
    double scale_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<Tile> tiles_;
    std::vector<Tile> patches_;      // drawn over the tiles, in order
    GskRenderNode* whole_ = nullptr; // under the tiles that have nodes of their own
    std::size_t lastRefreshed_ = 0;
    std::size_t lastPixels_ = 0;
    std::size_t frames_ = 0;
    SharedPixelsKeeper sharedPixels_;
};

// A focusable widget of the given size in points that draws tiles (which must outlive it).
GtkWidget* newTiledCanvas(CanvasTiles& tiles);

} // namespace host
