/*
 * Closes a top-level X window by its title the way a window manager's close button would:
 * closeWindowNamed opens its own connection to the named display, findWindow looks for the title
 * among the root window's direct children, and askToClose sends that window a WM_DELETE_WINDOW
 * request.
 */
#include "WindowClose.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace windowtest {

namespace {

// The toplevel window with the given title, as a window manager would find it.
Window findWindow(Display* display, const std::string& title) {
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only the root's direct children are searched, and the first whose name matches wins.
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
    // With no event mask, the message goes to the client that owns the window.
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
    // True once the request was sent, whether or not the client then closes.
    return window != 0;
}

} // namespace windowtest
