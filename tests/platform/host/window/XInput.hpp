#pragma once
// Real pointer and key events for a window under test, made by the X server's test extension, at
// point coordinates of the window's canvas.

#include "host/GtkWindowHost.hpp"

// Xlib stays out of this header: its macros (Bool, Status) clash with our names.
typedef struct _XDisplay XDisplayHandle;

namespace windowtest {

class XInput {
public:
    explicit XInput(const host::GtkWindowHost& host);
    void moveTo(ui::Point point);
    void press(int button = 1);
    void release(int button = 1);
    void click(ui::Point point);
    // A press at from, steps moves to to, a release there.
    void drag(ui::Point from, ui::Point to, int steps = 8);
    // One wheel notch down (positive) or up (negative).
    void wheel(int notches);
    void key(unsigned long keysym);

private:
    void sync();
    const host::GtkWindowHost& host_;
    XDisplayHandle* display_;
};

// Runs the main context for a while so that the X server's events come back through GTK.
void settle(double seconds = 0.15);

} // namespace windowtest
