#pragma once
// The clipboard. The window host installs the desktop's; headless, a copy is only logged. Main
// thread only.

#include <functional>
#include <string>

namespace ui {

class Pasteboard {
public:
    using Writer = std::function<void(const std::string& text)>;
    // nullptr: back to the headless log line.
    static void setWriter(Writer writer);
    static void copyText(const std::string& text);
};

} // namespace ui
