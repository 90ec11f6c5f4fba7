#pragma once
// Closes another process's window as a window manager does when its close button is pressed.
// Xlib stays in the source: its macros (None, Bool) clash with GoogleTest's names.

#include <string>

namespace windowtest {

// False when the display cannot be opened or no toplevel window has that title.
bool closeWindowNamed(const std::string& display, const std::string& title);

} // namespace windowtest
