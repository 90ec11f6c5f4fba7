// Text a document hands us to lay out (an About text, a biography, a post): wrapped, measured and
// fitted as the panels do, in the input's first byte's choice of width and line breaking.
#include "fuzz/FuzzInput.hpp"
#include "ui/TextLayout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::QuietLog quiet;
    const double width = 20 + (data[0] & 0x3f) * 5;
    const auto mode = (data[0] & 0x40) ? ui::LineBreakMode::CharWrap : ui::LineBreakMode::WordWrap;
    const auto text = fuzz::text(data + 1, size - 1);
    const ui::Font font = ui::Font::systemFont(13);
    (void)ui::measureText(text, font, width, 0, mode);
    (void)ui::fittingLength(text, font, {width, 200});
    ui::TextLayout layout(text, font, width, 3, ui::LineBreakMode::TruncateTail);
    (void)layout.size();
    return 0;
}
