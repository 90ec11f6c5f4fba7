#pragma once
// Keeps the pages GTK paints each frame into. On X11 GTK's Cairo renderer paints a frame's damage
// into a surface of its own, which Cairo backs with shared memory from a pool of segments; a pool
// is detached as soon as nothing in it is in use, which between two frames is always, so every
// frame paints into a fresh segment whose pages the kernel must fault in and clear (at a tablet's
// size, more than painting itself costs). While frames follow one another, one small surface is
// kept in a pool large enough for a few whole frames, so the pool and its pages stay; a second
// after the last frame it is let go, and the pool with it. Elsewhere than on X11, nothing. Main
// thread only.

#include "platform/RunLoop.hpp"

#include <cairo.h>

typedef struct _GtkWidget GtkWidget;

namespace host {

class SharedPixelsKeeper {
public:
    static constexpr double IdleSeconds = 1;

    SharedPixelsKeeper() = default;
    ~SharedPixelsKeeper();
    SharedPixelsKeeper(const SharedPixelsKeeper&) = delete;
    SharedPixelsKeeper& operator=(const SharedPixelsKeeper&) = delete;

    // A frame of the widget's window, width x height device pixels, is about to be painted.
    void framePainting(GtkWidget* widget, int width, int height);
    bool isKeeping() const { return kept_ != nullptr; }

private:
    void release();

    cairo_surface_t* kept_ = nullptr;
    int width_ = 0, height_ = 0;
    bool painted_ = false; // a frame was painted since the timer last fired
    platform::TimerHandle idle_;
};

} // namespace host
