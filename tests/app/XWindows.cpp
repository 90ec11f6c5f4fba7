/*
 * Finds another client's toplevel window by its title and acts on it as a person at the X server
 * would. Each public call opens its own connection, looks the window up, runs one action through
 * withWindow and closes the connection again, so no state is kept between calls. Pointer and key
 * input are XTest fake events, and each batch ends with XSync so the server has handled it before
 * the call returns. pressWindowNamed, moveWindowNamed and releaseWindowNamed split one drag over
 * three calls, each on a connection of its own.
 */
#include "XWindows.hpp"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

namespace windowtest {

namespace {

// The toplevel window with the given title, as a window manager would find it: a child of the root,
// or, under a window manager that frames its windows, a child of its frame.
Window findWindow(Display* display, Window parentWindow, const std::string& title, int depth) {
    // Searches level by level: every child's name is checked before any child is descended into,
    // so a match nearer the root wins. depth counts the levels still to descend; started from the
    // root with 2, names are compared on the root's children, grandchildren and
    // great-grandchildren.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // A failed query yields 0 and leaves nothing to free.
    if (!XQueryTree(display, parentWindow, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        // XFetchName reads WM_NAME. A child without one is skipped, and a fetched name is freed
        // whether or not it matched.
        if (XFetchName(display, children[i], &name) && name) {
            if (title == name) found = children[i];
            XFree(name);
        }
    }
    // Descends only when nothing on this level matched and depth is left.
    for (unsigned i = 0; i < count && !found && depth > 0; ++i)
        found = findWindow(display, children[i], title, depth - 1);
    // Freed only after the recursion, which still reads the children.
    if (children) XFree(children);
    return found;
}

Window findWindow(Display* display, const std::string& title) {
    return findWindow(display, DefaultRootWindow(display), title, 2);
}

// Opens the display, finds the window and runs what with both; false when either is missing.
bool withWindow(const std::string& displayName, const std::string& title,
                const std::function<void(Display*, Window)>& what) {
    // Each call opens its own connection, so nothing looked up here outlives the call.
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    Window window = findWindow(display, title);
    // The action runs only on a found window. The result reports the find, not what the action
    // did.
    if (window) what(display, window);
    XCloseDisplay(display);
    return window != 0;
}

// What a window manager sends when the close button is pressed.
void askToClose(Display* display, Window window) {
    // A ClientMessage of type WM_PROTOCOLS whose first long is WM_DELETE_WINDOW, as ICCCM defines
    // it; the client decides whether to close. With an empty event mask and no propagation,
    // XSendEvent delivers it to the client that created the window.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    // Pushes the request out before withWindow closes the connection.
    XFlush(display);
}

void moveTo(Display* display, Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    // x, y are in the window's pixels, but the fake motion takes root coordinates. A window whose
    // origin lies at 100, 50 on the root turns 10, 20 into 110, 70. Screen -1 means the current
    // screen.
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
    // Waits until the server has handled the motion, so a press that follows lands at the new
    // place.
    XSync(display, False);
}

void button(Display* display, bool down, unsigned number = 1) {
    // XTest presses or releases the given button as real device input; 1 is the first button.
    XTestFakeButtonEvent(display, number, down ? True : False, 0);
    XSync(display, False);
}

void pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The pointer over the window's middle gives it the keyboard (no window manager: focus follows
// the pointer), unless it is over the window already.
void pointerInto(Display* display, Window window) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = -1, y = -1;
    unsigned mask = 0;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XQueryPointer(display, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    // XQueryPointer reports the pointer relative to the window. Only when it lies outside
    // 0..width-1 by 0..height-1 is it moved, to the middle: a 400 by 300 window gets 200, 150.
    if (x < 0 || y < 0 || x >= attributes.width || y >= attributes.height)
        moveTo(display, window, attributes.width / 2, attributes.height / 2);
    // Focus is also set outright, so keys reach the window whether or not focus follows the
    // pointer.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
}

void pressKey(Display* display, KeySym keysym, bool shift) {
    KeyCode code = XKeysymToKeycode(display, keysym);
    KeyCode shiftCode = XKeysymToKeycode(display, XK_Shift_L);
    // A keysym with no key in the current keyboard map sends nothing and reports nothing.
    if (!code) return;
    // Shift goes down before the key and comes up after it.
    if (shift) XTestFakeKeyEvent(display, shiftCode, True, 0);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    if (shift) XTestFakeKeyEvent(display, shiftCode, False, 0);
    XSync(display, False);
}

} // namespace

bool closeWindowNamed(const std::string& displayName, const std::string& title) {
    return withWindow(displayName, title, askToClose);
}

bool clickWindowNamed(const std::string& displayName, const std::string& title, int x, int y,
                      unsigned number) {
    return withWindow(displayName, title, [&](Display* display, Window window) {
        moveTo(display, window, x, y);
        button(display, true, number);
        button(display, false, number);
    });
}

bool dragWindowNamed(const std::string& displayName, const std::string& title, WindowPoint from,
                     WindowPoint to, int steps, int stepMs) {
    return withWindow(displayName, title, [&](Display* display, Window window) {
        moveTo(display, window, from.first, from.second);
        button(display, true);
        pause(stepMs);
        for (int i = 1; i <= steps; ++i) {
            moveTo(display, window, from.first + (to.first - from.first) * i / steps,
                   from.second + (to.second - from.second) * i / steps);
            pause(stepMs);
        }
        button(display, false);
    });
}

bool pressWindowNamed(const std::string& displayName, const std::string& title, WindowPoint at) {
    return withWindow(displayName, title, [&](Display* display, Window window) {
        moveTo(display, window, at.first, at.second);
        button(display, true);
    });
}

bool moveWindowNamed(const std::string& displayName, const std::string& title, WindowPoint to) {
    return withWindow(displayName, title,
                      [&](Display* display, Window window) { moveTo(display, window, to.first, to.second); });
}

bool releaseWindowNamed(const std::string& displayName, const std::string& title) {
    return withWindow(displayName, title, [&](Display* display, Window) { button(display, false); });
}

bool keyWindowNamed(const std::string& displayName, const std::string& title, const std::string& keysym) {
    const std::string_view AltPrefix = "Alt+";
    // An "Alt+" prefix is cut off before the name is looked up: "Alt+Left" looks up "Left", and
    // Alt is held around that key.
    const bool alt = keysym.starts_with(AltPrefix);
    KeySym sym = XStringToKeysym(keysym.substr(alt ? AltPrefix.size() : 0).c_str());
    // An unknown keysym name fails before any connection is opened.
    if (sym == NoSymbol) return false;
    return withWindow(displayName, title, [&](Display* display, Window window) {
        pointerInto(display, window);
        const KeyCode altCode = XKeysymToKeycode(display, XK_Alt_L);
        if (alt) XTestFakeKeyEvent(display, altCode, True, 0);
        pressKey(display, sym, false);
        if (alt) XTestFakeKeyEvent(display, altCode, False, 0);
        XSync(display, False);
    });
}

bool typeWindowNamed(const std::string& displayName, const std::string& title, const std::string& text) {
    return withWindow(displayName, title, [&](Display* display, Window window) {
        pointerInto(display, window);
        for (char c : text) {
            // Latin-1 keysyms are the characters themselves.
            KeySym sym = c == ' ' ? XK_space : KeySym(static_cast<unsigned char>(c));
            // Shift is asked for when the character's keysym is not the unshifted one on its key.
            // 'A' sits on the key whose level-0 keysym is 'a', so it goes with Shift. When no key
            // has the keysym at all, pressKey sends nothing.
            KeyCode code = XKeysymToKeycode(display, sym);
            KeySym unshifted = code ? XkbKeycodeToKeysym(display, code, 0, 0) : NoSymbol;
            pressKey(display, sym, unshifted != sym);
            pause(5);
        }
    });
}

std::vector<std::uint32_t> grabWindowNamed(const std::string& displayName, const std::string& title) {
    std::vector<std::uint32_t> pixels;
    withWindow(displayName, title, [&](Display* display, Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes)) return;
        // Grabs the whole window in ZPixmap form. A failed attribute read or grab leaves pixels
        // empty.
        if (XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                                      unsigned(attributes.height), AllPlanes, ZPixmap)) {
            // Row-major: the pixel at column, row lands at index row * width + column, and only
            // the low 24 bits of each pixel value are kept.
            pixels.reserve(size_t(attributes.width) * size_t(attributes.height));
            for (int row = 0; row < attributes.height; ++row)
                for (int column = 0; column < attributes.width; ++column)
                    pixels.push_back(std::uint32_t(XGetPixel(image, column, row) & 0xFFFFFF));
            XDestroyImage(image);
        }
    });
    return pixels;
}

bool displayAnswers(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (display) XCloseDisplay(display);
    return display != nullptr;
}

unsigned long windowIdNamed(const std::string& displayName, const std::string& title) {
    unsigned long id = 0;
    withWindow(displayName, title, [&](Display*, Window window) { id = window; });
    return id;
}

WindowPoint windowSizeNamed(const std::string& displayName, const std::string& title) {
    WindowPoint size{0, 0};
    withWindow(displayName, title, [&](Display* display, Window window) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes)) size = {attributes.width, attributes.height};
    });
    return size;
}

bool windowManagerRuns(const std::string& displayName) {
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display) return false;
    // Under EWMH a window manager names its check window in _NET_SUPPORTING_WM_CHECK on the root.
    // The property counts only when it reads as exactly one WINDOW item.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool runs = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                         &type, &format, &items, &after, &data) == Success &&
                      items == 1;
    // The property data is freed whether or not the read succeeded.
    if (data) XFree(data);
    XCloseDisplay(display);
    return runs;
}

} // namespace windowtest
