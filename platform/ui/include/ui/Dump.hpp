#pragma once
// A text dump of a view tree, one line per view, indented by depth:
//   Label frame=(10,20,100,14) text="Nyheter" font="HelveticaNeue-Light 14" color=#000000FF
// alpha, hidden and tag are shown when not at their defaults. For tests and debugging.

#include "ui/View.hpp"

#include <string>

namespace ui {

std::string dumpViewTree(const View& root);
// The one line of a view, without indentation or newline.
std::string describeView(const View& view);

} // namespace ui
