#pragma once
// The properties a layout element may set, by name; shared by the loader only.

#include "platform/Value.hpp"
#include "ui/View.hpp"

#include <string>

namespace ui::layout {

// Applies one property; an empty answer on success, else what is wrong with it.
std::string applyProperty(View& view, const std::string& name, const platform::Value& value);
// The mask for the names of an "autoresizing" list; an error text for an unknown name.
std::string autoresizingMask(const platform::Value& names, unsigned& mask);

} // namespace ui::layout
