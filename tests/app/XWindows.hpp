#pragma once
// Another process's toplevel window, found by its title, handled as a person at the X server would:
// closed as by the window manager's close button, clicked, dragged, typed at and looked at. Pointer
// and keys go through XTest, so the client meets them as real device input.
// Xlib stays in the source: its macros (None, Bool) clash with GoogleTest's names.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace windowtest {

using WindowPoint = std::pair<int, int>;

// False when the display cannot be opened or no toplevel window has that title.
bool closeWindowNamed(const std::string& display, const std::string& title);
// A press and release of a button (the first unless told: 8 is the mouse's back button) at x, y of
// the window (in its pixels).
bool clickWindowNamed(const std::string& display, const std::string& title, int x, int y,
                      unsigned button = 1);
// A press at from, the pointer moved in steps (stepMs apart) to to, a release there: a finger's
// drag, with the intermediate motion a pan recognizer needs.
bool dragWindowNamed(const std::string& display, const std::string& title, WindowPoint from, WindowPoint to,
                     int steps = 12, int stepMs = 25);
// A finger held down: pressed at a point, moved while held (several moves make a drag that can be
// looked at half way), released where it is.
bool pressWindowNamed(const std::string& display, const std::string& title, WindowPoint at);
bool moveWindowNamed(const std::string& display, const std::string& title, WindowPoint to);
bool releaseWindowNamed(const std::string& display, const std::string& title);
// Presses and releases a key, named as X names its keysyms ("space", "Escape", "Return", "a"), with
// the pointer over the window so that it has the keyboard; "Alt+Left" holds Alt down meanwhile.
bool keyWindowNamed(const std::string& display, const std::string& title, const std::string& keysym);
// Types printable ASCII text key by key (Shift for capitals and shifted signs).
bool typeWindowNamed(const std::string& display, const std::string& title, const std::string& text);
// The window's pixels, row by row, as 0xRRGGBB; empty when there is no such window.
std::vector<std::uint32_t> grabWindowNamed(const std::string& display, const std::string& title);
// Whether a connection to the display opens.
bool displayAnswers(const std::string& display);
// The window's X id; 0 when there is no such window.
unsigned long windowIdNamed(const std::string& display, const std::string& title);
// The window's size in pixels; 0, 0 when there is no such window.
WindowPoint windowSizeNamed(const std::string& display, const std::string& title);
// Whether a window manager runs on the display (it names its check window on the root).
bool windowManagerRuns(const std::string& display);

} // namespace windowtest
