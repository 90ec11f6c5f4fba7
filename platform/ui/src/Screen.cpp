/*
 * Holds one process-wide main screen behind a mutex. `main` returns a copy, and `setMain` replaces
 * the screen.
 */
#include "ui/Screen.hpp"

#include <mutex>

namespace ui {

namespace {
std::mutex screenMutex;
Screen& current() {
    static Screen screen(Screen::DefaultPhoneSize, Screen::DefaultScale);
    return screen;
}
} // namespace

Screen Screen::main() {
    std::lock_guard lock(screenMutex);
    return current();
}

void Screen::setMain(Size boundsSize, double scale) {
    std::lock_guard lock(screenMutex);
    // A scale that is not positive, or NaN, becomes 1.
    current() = Screen(boundsSize, scale > 0 ? scale : 1);
}

void Screen::resetMain() {
    setMain(DefaultPhoneSize, DefaultScale);
}

// Restores the screen that was main when it was created, so nested scopes must end in reverse
// order to leave the right screen.
ScopedScreen::ScopedScreen(Size boundsSize, double scale)
    : previous_(Screen::main()) {
    Screen::setMain(boundsSize, scale);
}

ScopedScreen::~ScopedScreen() {
    Screen::setMain(previous_.bounds().size, previous_.scale());
}

} // namespace ui
