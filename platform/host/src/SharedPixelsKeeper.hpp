#pragma once
// Keeps the pages GTK paints each frame into. On X11 GTK's Cairo renderer paints a frame's damage
// into a picture of its own and sends it to the server through shared memory: Cairo takes that from
// a pool of segments, which is detached as soon as nothing in it is in use, which between two frames
// is always, so every frame would send through a fresh segment whose pages the kernel must fault in
// and clear (at a tablet's size, more than painting itself costs). While frames follow one another,
// one small surface is kept in a pool large enough for a few whole frames, so the pool and its
// pages stay; and the picture itself, which the process's fixed mapping threshold would make a
// fresh mapping every frame, comes from the main thread's heap during each paint, where the last
// frame's pages wait for it (platform::FramePictureHeap). Two to four seconds after the last frame
// both are let go: fresh, the pool's pages and the heap's cost the first frame of the next motion
// some 50 ms. Elsewhere than on X11, nothing. Main thread only.

#include "platform/LargeBlocks.hpp"
#include "platform/RunLoop.hpp"

#include <cairo.h>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkFrameClock GdkFrameClock;

namespace host {

class SharedPixelsKeeper {
public:
    static constexpr double IdleSeconds = 2;

    SharedPixelsKeeper() = default;
    ~SharedPixelsKeeper();
    SharedPixelsKeeper(const SharedPixelsKeeper&) = delete;
    SharedPixelsKeeper& operator=(const SharedPixelsKeeper&) = delete;

    // A frame of the widget's window, width x height device pixels, is about to be painted.
    void framePainting(GtkWidget* widget, int width, int height);
    bool isKeeping() const { return kept_ != nullptr; }
    // Whether the frame being painted takes its picture from the heap.
    bool isPaintingFromHeap() const { return paintingFromHeap_; }

private:
    void release();
    static void paintEnded(GdkFrameClock*, void* self);

    cairo_surface_t* kept_ = nullptr;
    int width_ = 0, height_ = 0;
    bool painted_ = false; // a frame was painted since the timer last fired
    platform::TimerHandle idle_;
    platform::FramePictureHeap heap_;
    bool paintingFromHeap_ = false;
    GdkFrameClock* clock_ = nullptr; // whose after-paint ends the heap's turn
    unsigned long afterPaint_ = 0;
};

} // namespace host
