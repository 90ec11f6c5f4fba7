#pragma once
// A small sample screen drawn to a PNG so that a person can check the toolkit and the renderer by
// eye ("skora-radio --render-test FILE.png").

#include <string>

namespace render {

// Returns 0 when the PNG was written, 1 otherwise (with a log line).
int renderTestScreen(const std::string& path);

} // namespace render
