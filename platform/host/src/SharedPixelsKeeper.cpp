#include "SharedPixelsKeeper.hpp"

#include <cairo-xlib.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <utility>

namespace host {

namespace {

// Cairo makes a pool eight times the size of the first surface asked of it: the first, the size
// of the whole window, gives a pool that a frame's surface always fits; the second, the smallest
// Cairo puts in shared memory, is the one kept.
constexpr int KeptSide = 32;

} // namespace

SharedPixelsKeeper::~SharedPixelsKeeper() {
    release();
}

void SharedPixelsKeeper::release() {
    if (kept_) cairo_surface_destroy(kept_);
    kept_ = nullptr;
    if (clock_) {
        // A window that went first took its clock's handlers with it.
        if (g_signal_handler_is_connected(clock_, afterPaint_))
            g_signal_handler_disconnect(clock_, afterPaint_);
        g_object_unref(clock_);
    }
    clock_ = nullptr;
    afterPaint_ = 0;
    paintingFromHeap_ = false;
    heap_.release();
}

void SharedPixelsKeeper::paintEnded(GdkFrameClock*, void* self) {
    auto* keeper = static_cast<SharedPixelsKeeper*>(self);
    keeper->paintingFromHeap_ = false;
    keeper->heap_.paintEnded();
}

void SharedPixelsKeeper::framePainting(GtkWidget* widget, int width, int height) {
    if (!kept_ || width != width_ || height != height_) {
        release();
        GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget));
        GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
        if (!surface || !clock || width <= 0 || height <= 0) return;
        GdkDisplay* display = gdk_surface_get_display(surface);
        if (!GDK_IS_X11_DISPLAY(display)) return;
        Display* xdisplay = gdk_x11_display_get_xdisplay(display);
        cairo_surface_t* window =
            cairo_xlib_surface_create(xdisplay, gdk_x11_surface_get_xid(surface),
                                      DefaultVisual(xdisplay, DefaultScreen(xdisplay)), 1, 1);
        cairo_surface_t* whole =
            cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, width, height);
        kept_ = cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, KeptSide, KeptSide);
        cairo_surface_destroy(whole);
        cairo_surface_destroy(window);
        width_ = width;
        height_ = height;
        clock_ = GDK_FRAME_CLOCK(g_object_ref(clock));
        afterPaint_ =
            g_signal_connect(clock_, "after-paint", G_CALLBACK(&SharedPixelsKeeper::paintEnded), this);
    }
    // The whole window at most: GTK's picture is the changed area's.
    paintingFromHeap_ = heap_.paintStarted(std::size_t(width) * std::size_t(height) * 4);
}

} // namespace host
