#pragma once
// A recogniser delegate that lets its gestures work together with every other one (the strip's,
// the bar's and the tabs' gestures all see the same touches).

#include "ui/GestureRecognizer.hpp"

struct RecognizeTogether : ui::GestureRecognizerDelegate {
    bool shouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
        return true;
    }
};
