#pragma once
// A review screen: the toolbar's podcast panel for one station, filling the window, on the page
// asked for, so that a person (or a screenshot) can look at the podcast browser on its own.

#include "host/Host.hpp"

#include <cstdint>
#include <memory>

namespace ui {
class View;
}

// Returns the panel; the window holds it too.
std::shared_ptr<ui::View> showPodcastScreen(host::Host& host, std::int32_t station, int page);
