/*
 * Feeds synthetic pointer, wheel and key events to the X server through the XTest extension for
 * the window that host_ shows. moveTo converts a canvas point into root-window pixels, and click
 * and drag are built from it plus press and release. Every event ends in sync, which flushes the
 * Xlib request queue and then runs the GTK main context briefly, so the events have reached the
 * widgets before the caller checks anything.
 */
#include "XInput.hpp"

#include "MainContextWait.hpp"

#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

namespace windowtest {

XInput::XInput(const host::GtkWindowHost& host)
    : host_(host)
    , display_(gdk_x11_display_get_xdisplay(gdk_display_get_default())) {}

void settle(double seconds) {
    // The predicate never returns true, so the main context always runs for the full duration.
    testsupport::runMainContextUntil([] { return false; }, seconds);
}

void XInput::sync() {
    XSync(display_, False);
    settle(0.03);
}

void XInput::moveTo(ui::Point point) {
    GtkWidget* window = host_.gtkWindow();
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    double sx = 0, sy = 0, cx = 0, cy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(window), &sx, &sy);
    gtk_widget_translate_coordinates(host_.canvas(), window, point.x, point.y, &cx, &cy);
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display_, gdk_x11_surface_get_xid(surface), DefaultRootWindow(display_), 0, 0,
                          &rootX, &rootY, &child);
    double scale = host_.scale();
    // The root position is the surface's origin on the root window plus the canvas point's offset
    // inside the surface, scaled to device pixels. For example, with scale 2, root origin (100,
    // 50), sx 0 and cx 10, x becomes 100 + 20 = 120.
    XTestFakeMotionEvent(display_, -1, rootX + int((sx + cx) * scale), rootY + int((sy + cy) * scale), 0);
    sync();
}

void XInput::press(int button) {
    XTestFakeButtonEvent(display_, unsigned(button), True, 0);
    sync();
}

void XInput::release(int button) {
    XTestFakeButtonEvent(display_, unsigned(button), False, 0);
    sync();
}

void XInput::click(ui::Point point) {
    moveTo(point);
    press();
    release();
}

void XInput::drag(ui::Point from, ui::Point to, int steps) {
    moveTo(from);
    press();
    for (int i = 1; i <= steps; ++i) {
        // f runs from 1/steps up to exactly 1, so the last move lands on to. With steps 0 the loop
        // is skipped and the release happens at from.
        double f = double(i) / steps;
        moveTo({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
    }
    release();
}

void XInput::wheel(int notches) {
    // X reports wheel motion as buttons 4 (up) and 5 (down). Zero notches sends nothing.
    int button = notches > 0 ? 5 : 4;
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        press(button);
        release(button);
    }
}

void XInput::key(unsigned long sym) {
    KeyCode code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    sync();
}

} // namespace windowtest
