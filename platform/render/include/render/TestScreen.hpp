#pragma once
// A small sample screen drawn to a PNG so that a person can check the toolkit and the renderer by
// eye ("skora-radio --render-test FILE.png").

#include "ui/View.hpp"

#include <string>

namespace render {

// The sample screen itself (320 x 568 points, laid out): a header, a paged picture band, a card with
// text, a button and a spinner, and translucent and transformed boxes.
ui::ViewPtr buildSampleScreen();

// Returns 0 when the PNG was written, 1 otherwise (with a log line).
int renderTestScreen(const std::string& path);

} // namespace render
