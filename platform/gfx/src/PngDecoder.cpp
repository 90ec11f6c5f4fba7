/*
 * Decodes a PNG held in memory into a Cairo ARGB32 surface of a requested size no larger than the
 * stored one. decodePng wires libpng to PngInput for reading and for error text. startReading asks
 * libpng for 8-bit RGBA rows and counts the passes. readRows hands each row to BoxFilter, which
 * sums premultiplied channels per target column and writes a target row out whenever the source
 * row maps to a new one. Interlaced pictures are buffered whole and filtered only after their last
 * pass.
 */
#include "PngDecoder.hpp"

#include "platform/Log.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

namespace gfx::decoding {

namespace {

struct PngInput {
    const std::uint8_t* data;
    size_t size;
    size_t offset;
    // Filled by failed with libpng's message for the log; it stays zeroed when no error occurs.
    char error[128];
};

void readInput(png_structp png, png_bytep out, png_size_t length) {
    auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
    // Comparing the bytes left, rather than offset + length, cannot overflow because offset never
    // passes size; png_error ends in failed, which jumps away.
    if (input->size - input->offset < length) png_error(png, "file ends early");
    std::memcpy(out, input->data + input->offset, length);
    input->offset += length;
}

// Keeps at most 127 characters of the message, then jumps back to the setjmp in startReading or
// readRows.
[[noreturn]] void failed(png_structp png, png_const_charp message) {
    auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
    std::snprintf(input->error, sizeof input->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped so that only errors stop decoding.
void warned(png_structp, png_const_charp) {}

// libpng's read and info structures, freed together.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit PngRead(PngInput* input) {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, input, failed, warned);
        if (png) info = png_create_info_struct(png);
    }
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;
};

// Averages source pixels (RGBA rows) into the target's pixels, premultiplying as it goes.
class BoxFilter {
public:
    BoxFilter(int sourceWidth, int sourceHeight, cairo_surface_t* target)
        : sourceHeight_(sourceHeight)
        , target_(target)
        , targetWidth_(cairo_image_surface_get_width(target))
        , targetHeight_(cairo_image_surface_get_height(target))
        , column_(static_cast<size_t>(sourceWidth))
        , sums_(static_cast<size_t>(targetWidth_) * 4)
        , counts_(static_cast<size_t>(targetWidth_)) {
        // Maps each source column to a target column, e.g. source width 10 and target width 4 send
        // x = 7 to 28 / 10 = 2; because the target is no wider, every target column gets at least
        // one source column.
        for (int x = 0; x < sourceWidth; ++x)
            column_[static_cast<size_t>(x)] =
                static_cast<int>(static_cast<long>(x) * targetWidth_ / sourceWidth);
    }

    void addRow(int y, const png_byte* rgba) {
        // Rows arrive in increasing y, so each target row is finished exactly once, e.g. height 10
        // into 3 sends y = 3 to row 0 and y = 4 to row 1, flushing row 0.
        int targetRow = static_cast<int>(static_cast<long>(y) * targetHeight_ / sourceHeight_);
        if (targetRow != row_) flush();
        row_ = targetRow;
        for (size_t x = 0; x < column_.size(); ++x, rgba += 4) {
            std::uint64_t* sum = &sums_[static_cast<size_t>(column_[x]) * 4];
            const unsigned alpha = rgba[3];
            for (int c = 0; c < 3; ++c)
                sum[c] += (rgba[c] * alpha + 127) / 255;
            sum[3] += alpha;
            ++counts_[static_cast<size_t>(column_[x])];
        }
    }

    void finish() {
        flush();
        cairo_surface_mark_dirty(target_);
    }

private:
    void flush() {
        // A row_ of -1 means nothing has been accumulated since the last flush.
        if (row_ < 0) return;
        auto* out = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(target_) +
                                                     static_cast<long>(row_) *
                                                         cairo_image_surface_get_stride(target_));
        for (size_t x = 0; x < counts_.size(); ++x) {
            const std::uint64_t n = counts_[x];
            const std::uint64_t* sum = &sums_[x * 4];
            // Rounds half up; a column with no count would give 0.
            auto mean = [n](std::uint64_t v) { return n ? static_cast<std::uint32_t>((v + n / 2) / n) : 0u; };
            // Cairo's ARGB32 word: alpha in the top byte, then red, green, blue.
            out[x] = mean(sum[3]) << 24 | mean(sum[0]) << 16 | mean(sum[1]) << 8 | mean(sum[2]);
        }
        std::fill(sums_.begin(), sums_.end(), 0);
        std::fill(counts_.begin(), counts_.end(), 0);
        row_ = -1;
    }

    int sourceHeight_;
    cairo_surface_t* target_;
    int targetWidth_;
    int targetHeight_;
    std::vector<int> column_;
    std::vector<std::uint64_t> sums_;
    std::vector<std::uint64_t> counts_;
    int row_ = -1;
};

// libpng leaves on errors by longjmp: the two functions that call into it hold only trivially
// destructible locals, and every object with a destructor lives in their caller.

// Reads the header and asks for 8-bit RGBA rows; the number of passes (1, or 7 when interlaced),
// 0 on failure.
int startReading(png_structp png, png_infop info) {
    // A longjmp from failed lands here with a nonzero value, giving the 0 that means failure.
    if (setjmp(png_jmpbuf(png))) return 0;
    png_read_info(png, info);
    png_set_expand(png); // palettes and small greys to 8 bits, a transparent colour to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // The filler after the colour bytes makes every row RGBA, which the check on rowBytes in
    // decodePng relies on.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return passes;
}

// Progressive pictures are read whole into `rows` (one row per line); others into its first row,
// handed to the filter line by line.
bool readRows(png_structp png, png_byte* rows, size_t rowBytes, int height, int passes, BoxFilter* filter) {
    if (setjmp(png_jmpbuf(png))) return false;
    const bool whole = passes > 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            // With interlacing, libpng needs the same row buffer on every pass so it can merge
            // each pass into the pixels already there.
            png_byte* row = whole ? rows + static_cast<size_t>(y) * rowBytes : rows;
            png_read_row(png, row, nullptr);
            if (!whole) filter->addRow(y, row);
        }
    }
    return true;
}

} // namespace

CairoSurface decodePng(std::span<const std::uint8_t> bytes, PixelSize target) {
    PngInput input{bytes.data(), bytes.size(), 0, {}};
    PngRead read(&input);
    // info stays null when the read structure could not be made either.
    if (!read.info) return {};
    png_set_read_fn(read.png, &input, readInput);
    const int passes = startReading(read.png, read.info);
    if (passes == 0) {
        platform::logf("Image: PNG does not decode (%s)", input.error);
        return {};
    }
    const int width = static_cast<int>(png_get_image_width(read.png, read.info));
    const int height = static_cast<int>(png_get_image_height(read.png, read.info));
    // Rules out enlarging and empty targets, so BoxFilter never sees a target pixel without a
    // source pixel.
    if (target.width > width || target.height > height || target.width < 1 || target.height < 1) return {};
    // The product is taken in long so that large dimensions cannot overflow int.
    if (passes > 1 && static_cast<long>(width) * height > MaxInterlacedPixels) {
        platform::logf("Image: interlaced PNG of %dx%d pixels refused", width, height);
        return {};
    }
    const size_t rowBytes = png_get_rowbytes(read.png, read.info);
    if (rowBytes != static_cast<size_t>(width) * 4) return {};
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target.width, target.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
    // Flushed before BoxFilter writes the pixel data directly; finish marks the surface dirty
    // afterwards.
    cairo_surface_flush(surface);
    BoxFilter filter(width, height, surface);
    std::vector<png_byte> rows(passes > 1 ? rowBytes * static_cast<size_t>(height) : rowBytes);
    if (!readRows(read.png, rows.data(), rowBytes, height, passes, &filter)) {
        platform::logf("Image: PNG does not decode (%s)", input.error);
        return {};
    }
    // Only once every pass is done do the buffered rows hold final pixels to filter.
    if (passes > 1)
        for (int y = 0; y < height; ++y)
            filter.addRow(y, rows.data() + static_cast<size_t>(y) * rowBytes);
    filter.finish();
    return surface;
}

} // namespace gfx::decoding
