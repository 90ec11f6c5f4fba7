#pragma once
// Another process's toplevel window, found by its title, handled as a person at the X server would:
// closed as by the window manager's close button, clicked, and looked at.
// Xlib stays in the source: its macros (None, Bool) clash with GoogleTest's names.

#include <cstdint>
#include <string>
#include <vector>

namespace windowtest {

// False when the display cannot be opened or no toplevel window has that title.
bool closeWindowNamed(const std::string& display, const std::string& title);
// A press and release of the first button at x, y of the window (in its pixels).
bool clickWindowNamed(const std::string& display, const std::string& title, int x, int y);
// The window's pixels, row by row, as 0xRRGGBB; empty when there is no such window.
std::vector<std::uint32_t> grabWindowNamed(const std::string& display, const std::string& title);

} // namespace windowtest
