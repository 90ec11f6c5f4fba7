#include "XWindows.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace windowtest {

namespace {

// The toplevel window with the given title, as a window manager would find it.
Window findWindow(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    if (children) XFree(children);
    return found;
}

// What a window manager sends when the close button is pressed.
void askToClose(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

bool closeWindowNamed(const std::string& displayName, const std::string& title) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    Window window = findWindow(display, title);
    if (window) askToClose(display, window);
    XCloseDisplay(display);
    return window != 0;
}

bool clickWindowNamed(const std::string& displayName, const std::string& title, int x, int y) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    Window window = findWindow(display, title);
    if (window) {
        int rootX = 0, rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
        XSync(display, False);
        XTestFakeButtonEvent(display, 1, True, 0);
        XSync(display, False);
        XTestFakeButtonEvent(display, 1, False, 0);
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0;
}

std::vector<std::uint32_t> grabWindowNamed(const std::string& displayName, const std::string& title) {
    std::vector<std::uint32_t> pixels;
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return pixels;
    Window window = findWindow(display, title);
    XWindowAttributes attributes{};
    if (window && XGetWindowAttributes(display, window, &attributes)) {
        if (XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                      unsigned(attributes.height), AllPlanes, ZPixmap)) {
            pixels.reserve(size_t(attributes.width) * size_t(attributes.height));
            for (int row = 0; row < attributes.height; ++row)
                for (int column = 0; column < attributes.width; ++column)
                    pixels.push_back(std::uint32_t(XGetPixel(image, column, row) & 0xFFFFFF));
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return pixels;
}

} // namespace windowtest
