#pragma once
// The widget that shows the retained pixels: the pixels cut into tiles, each handed to GTK as a
// render node of its own that is kept until something inside the tile is redrawn. GTK compares a
// frame's nodes with the last frame's, so unchanged tiles cost nothing on the way to the screen:
// only the area of the tiles that changed is painted into the window and sent to the display
// server. Main thread only.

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
    // Snapshots taken so far (frames GTK drew of the canvas).
    std::size_t frames() const { return frames_; }

private:
    struct Tile {
        int x = 0, y = 0, width = 0, height = 0; // device pixels
        GskRenderNode* node = nullptr;
    };
    GskRenderNode* makeNode(const Tile& tile) const;
    void drop();

    ui::ImagePtr pixels_;
    double scale_ = 1;
    int columns_ = 0, rows_ = 0;
    std::vector<Tile> tiles_;
    std::size_t lastRefreshed_ = 0;
    std::size_t frames_ = 0;
};

// A focusable widget of the given size in points that draws tiles (which must outlive it).
GtkWidget* newTiledCanvas(CanvasTiles& tiles);

} // namespace host
