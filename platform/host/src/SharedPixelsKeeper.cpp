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
    idle_.cancel();
    if (kept_) cairo_surface_destroy(kept_);
    kept_ = nullptr;
}

void SharedPixelsKeeper::framePainting(GtkWidget* widget, int width, int height) {
    painted_ = true;
    if (kept_ && width == width_ && height == height_) return;
    release();
    GdkSurface* surface = gtk_native_get_surface(gtk_widget_get_native(widget));
    if (!surface || width <= 0 || height <= 0) return;
    GdkDisplay* display = gdk_surface_get_display(surface);
    if (!GDK_IS_X11_DISPLAY(display)) return;
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    cairo_surface_t* window = cairo_xlib_surface_create(
        xdisplay, gdk_x11_surface_get_xid(surface), DefaultVisual(xdisplay, DefaultScreen(xdisplay)), 1, 1);
    cairo_surface_t* whole = cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, width, height);
    kept_ = cairo_surface_create_similar_image(window, CAIRO_FORMAT_ARGB32, KeptSide, KeptSide);
    cairo_surface_destroy(whole);
    cairo_surface_destroy(window);
    width_ = width;
    height_ = height;
    painted_ = true;
    idle_ = platform::RunLoop::main().every(IdleSeconds, [this] {
        if (!std::exchange(painted_, false)) release();
    });
}

} // namespace host
