/*
 * Copies text through a process-wide writer that `setWriter` installs; without a writer,
 * `copyText` only logs the text it would have copied.
 */
#include "ui/Pasteboard.hpp"

#include "platform/Log.hpp"

namespace ui {

namespace {
Pasteboard::Writer& writer() {
    static Pasteboard::Writer shared;
    return shared;
}
} // namespace

void Pasteboard::setWriter(Writer w) {
    writer() = std::move(w);
}

void Pasteboard::copyText(const std::string& text) {
    if (writer()) {
        writer()(text);
        return;
    }
    platform::logf("Pasteboard: no clipboard here; would copy \"%s\"", text.c_str());
}

} // namespace ui
