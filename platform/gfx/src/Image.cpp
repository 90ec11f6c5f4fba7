/*
 * Implements Image. A plain image owns one ARGB32 surface fixed at construction, while an
 * on-demand image keeps compressed bytes or a file path and fills surface_ lazily in surface().
 * Each such use is reported to OnDemandBudget, which may drop other images' pixels through
 * dropPixels. Operations that read pixels go through retainedSurface, so they hold their own
 * reference even if a concurrent decode trims this image meanwhile. The decoding helpers read
 * headers, bound sizes and decode; this file adds the cache for named(), PNG and JPEG encoding,
 * resizing, cropping, a cache of one scaled copy per image and the box blur behind blurred() and
 * blurPixels.
 */
#include "gfx/Image.hpp"

#include "ImageDecoding.hpp"
#include "OnDemandBudget.hpp"
#include "PixelLanes.hpp"
#include "TurboJpeg.hpp"
#include "gfx/Cairo.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace gfx {

namespace {

// Cairo's PNG stream writer calls this for each chunk; the closure is the std::string being
// filled, and every chunk is reported as written.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Reinterprets the characters as bytes without copying, so the span is valid only as long as the
// text.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Refuses empty names, names starting with a dot and any name holding a slash, backslash or NUL,
// so a name can only denote a file directly inside the resources folder.
bool safeResourceName(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Guards the cache map. named() lets it go while it reads files, so two threads may load the same
// name at once; emplace then keeps the first entry and the other thread returns its own image.
std::mutex namedMutex;
std::map<std::string, ImagePtr, std::less<>>& namedCache() {
    static std::map<std::string, ImagePtr, std::less<>> cache;
    return cache;
}

} // namespace

// The pixel size is read from the surface once. A non-positive scale becomes 1, so size() never
// divides by zero or by a negative number.
Image::Image(cairo_surface_t* surface, double scale)
    : surface_(surface)
    , pixels_{cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)}
    , scale_(scale > 0 ? scale : 1.0) {}

// An on-demand image starts without pixels; pixels is the size the header promised after bounding,
// and surface() holds every decode to it.
Image::Image(std::string compressed, std::string path, PixelSize pixels, double scale)
    : pixels_(pixels)
    , scale_(scale > 0 ? scale : 1.0)
    , compressed_(std::move(compressed))
    , path_(std::move(path)) {}

// Leaves the budget's accounting, so the budget never trims an image that has been destroyed.
Image::~Image() {
    if (isOnDemand()) OnDemandBudget::shared().forget(this);
}

// For an on-demand image this decodes under mutex_ on first use or after a drop, then reports the
// use to the budget, which may trim other images. The pointer it returns carries no reference of
// its own, so a later decode elsewhere can drop it; code that keeps it uses retainedSurface.
cairo_surface_t* Image::surface() const {
    if (!isOnDemand()) return surface_.get();
    cairo_surface_t* pixels = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!surface_) {
            if (path_.empty()) {
                // Decodes to pixels_, the size fitWithin chose when the header was read, rather
                // than to the size stored in the file.
                surface_ = decoding::decode(bytesOf(compressed_), pixels_);
            } else {
                auto bytes = platform::readFile(path_);
                // A file that no longer reads leaves surface_ empty, and the check below then
                // makes a transparent picture of the promised size.
                if (bytes)
                    surface_ = decoding::decode(bytesOf(*bytes), pixels_);
                else
                    platform::logf("Image: %s no longer reads", path_.c_str());
            }
            // Data that broke after a good header: a clear picture of the promised size keeps every
            // caller's arithmetic sound.
            if (!surface_ || cairo_image_surface_get_width(surface_) != pixels_.width ||
                cairo_image_surface_get_height(surface_) != pixels_.height)
                surface_.reset(
                    cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels_.width, pixels_.height));
        }
        pixels = surface_.get();
    }
    // Outside the image's lock: the budget takes its own and then the locks of the images it trims.
    OnDemandBudget::shared().used(this);
    return pixels;
}

CairoSurface Image::retainedSurface() const {
    if (!isOnDemand()) return CairoSurface(cairo_surface_reference(surface_.get()));
    // surface() lets go of the lock before the budget runs, so the pointer it returns is checked
    // again under the lock before a reference is taken.
    for (;;) {
        cairo_surface_t* pixels = surface();
        std::lock_guard lock(mutex_);
        // Trimmed by another thread's decode in between: decode again.
        if (surface_.get() == pixels) return CairoSurface(cairo_surface_reference(pixels));
    }
}

bool Image::hasPixels() const {
    if (!isOnDemand()) return true;
    std::lock_guard lock(mutex_);
    return static_cast<bool>(surface_);
}

void Image::releasePixels() const {
    if (!isOnDemand()) return;
    // Leaves the budget first, so it stops counting or trimming this image, and then drops the
    // pixels.
    OnDemandBudget::shared().forget(this);
    dropPixels();
}

void Image::dropPixels() const {
    {
        std::lock_guard lock(mutex_);
        // Releases only the image's own reference; callers holding a surface from retainedSurface
        // keep theirs valid.
        surface_.reset();
    }
    // The copy at a view's size goes too: a picture no view shows holds no pixels in any size.
    std::lock_guard lock(scaledMutex_);
    scaled_.reset();
}

ImagePtr Image::adopt(cairo_surface_t* surface, double scale) {
    // Taking ownership before the checks means a refused surface is released here instead of
    // staying with the caller.
    CairoSurface owned(surface);
    if (!owned || cairo_surface_status(owned) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(owned) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(owned) != CAIRO_FORMAT_ARGB32)
        return nullptr;
    return ImagePtr(new Image(owned.release(), scale));
}

ImagePtr Image::create(int pixelWidth, int pixelHeight, double scale, bool opaque) {
    if (!decoding::sizeAllowed(pixelWidth, pixelHeight)) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    // A new ARGB32 surface is transparent, so opaque images are painted black.
    if (opaque) {
        CairoContext cr(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    return adopt(surface, scale);
}

ImagePtr Image::create(Size points, double scale, bool opaque) {
    if (!(scale > 0)) scale = 1;
    // The 1e-9 keeps floating-point noise from adding a pixel: a product such as 11.0000000000002
    // stays 11 instead of becoming 12.
    auto pixels = [scale](double v) { return static_cast<int>(std::ceil(v * scale - 1e-9)); };
    // Checked in points times scale before rounding; the negated tests also refuse NaN.
    if (!(points.width > 0) || !(points.height > 0) || points.width * scale > MaxPixelDimension ||
        points.height * scale > MaxPixelDimension)
        return nullptr;
    return create(pixels(points.width), pixels(points.height), scale, opaque);
}

ImagePtr Image::decode(std::span<const std::uint8_t> bytes, double scale, PixelSize bound) {
    // The header gives the stored size, and fitWithin shrinks it into bound (a zero side is free)
    // before the pixels are decoded at that size.
    auto stored = decoding::readHeader(bytes);
    if (!stored) return nullptr;
    CairoSurface surface = decoding::decode(bytes, decoding::fitWithin(*stored, bound));
    return surface ? adopt(surface.release(), scale) : nullptr;
}

ImagePtr Image::decode(std::string_view bytes, double scale, PixelSize bound) {
    return decode(bytesOf(bytes), scale, bound);
}

ImagePtr Image::decodeToCover(std::span<const std::uint8_t> bytes, double scale, PixelSize cover) {
    auto stored = decoding::readHeader(bytes);
    if (!stored) return nullptr;
    // coverWith picks the decode size from the stored size and cover, as decodeToCover's
    // declaration describes; the rest follows decode.
    CairoSurface surface = decoding::decode(bytes, decoding::coverWith(*stored, cover));
    return surface ? adopt(surface.release(), scale) : nullptr;
}

ImagePtr Image::decodeOnDemand(std::string bytes, double scale, PixelSize bound) {
    // Only the header is parsed here; the bytes move into the image and are decoded again on each
    // surface() call after a drop.
    auto stored = decoding::readHeader(bytesOf(bytes));
    if (!stored) return nullptr;
    const PixelSize pixels = decoding::fitWithin(*stored, bound);
    return ImagePtr(new Image(std::move(bytes), {}, pixels, scale));
}

ImagePtr Image::decodeOnDemandFromFile(std::string path, double scale, PixelSize bound) {
    // The whole file is read once to get at its header, but only the path is kept.
    auto bytes = platform::readFile(path);
    if (!bytes) return nullptr;
    auto stored = decoding::readHeader(bytesOf(*bytes));
    if (!stored) return nullptr;
    const PixelSize pixels = decoding::fitWithin(*stored, bound);
    return ImagePtr(new Image({}, std::move(path), pixels, scale));
}

std::size_t Image::setDecodedOnDemandLimit(std::size_t bytes) {
    return OnDemandBudget::shared().setLimit(bytes);
}

std::size_t Image::decodedOnDemandBytes() {
    return OnDemandBudget::shared().heldBytes();
}

ImagePtr Image::fromFile(const std::string& path, double scale) {
    auto bytes = platform::readFile(path);
    if (!bytes) return nullptr;
    return decode(std::string_view(*bytes), scale);
}

ImagePtr Image::named(std::string_view name) {
    if (!safeResourceName(name)) {
        platform::logf("Image: resource name refused: %.*s", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    {
        std::lock_guard lock(namedMutex);
        auto found = namedCache().find(name);
        if (found != namedCache().end()) return found->second;
    }
    std::string folder = platform::Folders::resources();
    std::string base(name);
    std::vector<std::pair<std::string, double>> candidates;
    auto dot = base.rfind('.');
    if (dot != std::string::npos && (base.substr(dot) == ".png" || base.substr(dot) == ".jpg")) {
        std::string stem = base.substr(0, dot);
        bool twice = stem.size() > 3 && stem.ends_with("@2x");
        candidates.push_back({base, twice ? 2.0 : 1.0});
    } else {
        candidates = {{base + "@2x.png", 2.0}, {base + ".png", 1.0}, {base + ".jpg", 1.0}};
    }
    for (const auto& [file, scale] : candidates) {
        std::string path = platform::joinPath(folder, file);
        if (!platform::fileExists(path)) continue;
        ImagePtr image = fromFile(path, scale);
        // A file that exists but does not decode falls through to the next candidate.
        if (!image) continue;
        image->setName(base);
        std::lock_guard lock(namedMutex);
        // Cached under the name as asked. A name found nowhere is not cached, so it is looked up
        // on disk again at every call.
        namedCache().emplace(base, image);
        return image;
    }
    return nullptr;
}

void Image::clearNamedCache() {
    std::lock_guard lock(namedMutex);
    namedCache().clear();
}

Color Image::pixel(int x, int y) const {
    const CairoSurface pixels = retainedSurface();
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    cairo_surface_flush(pixels);
    const unsigned char* row =
        cairo_image_surface_get_data(pixels) + y * cairo_image_surface_get_stride(pixels);
    std::uint32_t word;
    // Reads the native 32-bit word, in which Cairo's ARGB32 keeps alpha in the top byte, so shifts
    // rather than byte offsets pick the channels.
    std::memcpy(&word, row + 4 * x, 4);
    double a = (word >> 24 & 0xFF) / 255.0;
    if (a == 0) return Color::clear();
    // Dividing by alpha undoes premultiplication: a stored 0x80800000 gives a = 128/255 and red
    // (128/255) / (128/255) = 1.
    return {(word >> 16 & 0xFF) / 255.0 / a, (word >> 8 & 0xFF) / 255.0 / a, (word & 0xFF) / 255.0 / a, a};
}

std::optional<std::string> Image::pngData() const {
    const CairoSurface pixels = retainedSurface();
    std::string out;
    // appendBytes collects the encoded stream; any Cairo error gives nullopt instead of partial
    // data.
    if (cairo_surface_write_to_png_stream(pixels, appendBytes, &out) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return out;
}

bool Image::writePng(const std::string& path) const {
    auto data = pngData();
    // The file is written only after encoding succeeds, with mode 0644.
    return data && platform::writeFileAtomically(path, *data, 0644);
}

std::optional<std::string> Image::jpegData(double quality) const {
    const CairoSurface pixels = retainedSurface();
    TurboHandle tj(tjInitCompress());
    if (!tj.handle) return std::nullopt;
    cairo_surface_flush(pixels);
    // Premultiplied pixels are the image composited over black, which is what JPEG should show.
    int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    int result = tjCompress2(tj.handle, cairo_image_surface_get_data(pixels), pixelWidth(),
                             cairo_image_surface_get_stride(pixels), pixelHeight(), nativeArgbFormat(), &out,
                             &outSize, TJSAMP_420, q, TJFLAG_ACCURATEDCT);
    std::optional<std::string> bytes;
    if (result == 0) bytes.emplace(reinterpret_cast<const char*>(out), outSize);
    // tjFree runs whether or not compression succeeded, and the bytes have already been copied
    // into the string by then.
    tjFree(out);
    return bytes;
}

ImagePtr Image::resized(Size points, ResizeMode mode, double scale, bool opaque) const {
    const CairoSurface pixels = retainedSurface();
    // A zero or negative scale keeps this image's own.
    if (!(scale > 0)) scale = scale_;
    ImagePtr target = create(points, scale, opaque);
    if (!target) return nullptr;
    double tw = target->pixelWidth(), th = target->pixelHeight();
    double sw = pixelWidth(), sh = pixelHeight();
    double sx = tw / sw, sy = th / sh, ox = 0, oy = 0;
    if (mode != ResizeMode::Stretch) {
        // Example: a 200 x 100 pixel source into 100 x 100 gives sx 0.5 and sy 1. AspectFill takes
        // 1, so the picture is 200 wide and ox = -50 crops 50 from each side; AspectFit takes 0.5,
        // giving 100 x 50 with oy = 25 and transparent bands above and below.
        double s = mode == ResizeMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = s;
        ox = (tw - sw * s) / 2;
        oy = (th - sh * s) / 2;
    }
    CairoContext cr(target->surface());
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Padding keeps the edges from fading into transparency when the image is scaled up.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // The rectangle is in source pixels under the scale, so only the scaled picture's area is
    // filled; with Stretch it covers the target exactly.
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_fill(cr);
    cairo_surface_flush(target->surface());
    return target;
}

namespace {

// A box blur's rounded mean of span bytes summed, for every sum that can occur: a look-up in place
// of four divisions a pixel.
std::vector<std::uint8_t> meansOf(int span) {
    // Sums run from 0 to 255 x span, and adding span / 2 rounds to the nearest: with span 3, a sum
    // of 4 gives 5 / 3 = 1 and a sum of 5 gives 2.
    std::vector<std::uint8_t> mean(static_cast<size_t>(255 * span + 1));
    for (size_t sum = 0; sum < mean.size(); ++sum)
        mean[sum] = static_cast<std::uint8_t>((static_cast<int>(sum) + span / 2) / span);
    return mean;
}

// One box blur of premultiplied ARGB bytes along each row, with running sums; edge pixels stand in
// for those beyond the edge.
void blurRows(unsigned char* data, int width, int height, int stride, int radius,
              const std::vector<std::uint8_t>& mean) {
    // Index 0 holds an extra copy of the first pixel, the one that leaves when the window moves
    // past x = 0.
    std::vector<std::uint8_t> line(static_cast<size_t>(width + 2 * radius + 1) * 4);
    for (int y = 0; y < height; ++y) {
        unsigned char* row = data + static_cast<size_t>(y) * stride;
        // The row with radius + 1 copies of its edge pixels before and radius after.
        for (int i = 0; i < width + 2 * radius + 1; ++i)
            std::memcpy(&line[static_cast<size_t>(i) * 4], row + 4 * std::clamp(i - radius - 1, 0, width - 1),
                        4);
        int sum[4] = {0, 0, 0, 0};
        // Indices 1 to 2r + 1 are pixels -r to r, clamped to the row, which is the window for x =
        // 0.
        for (int i = 1; i <= 2 * radius + 1; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += line[static_cast<size_t>(i) * 4 + c];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c)
                row[4 * x + c] = mean[static_cast<size_t>(sum[c])];
            const std::uint8_t* leaving = &line[static_cast<size_t>(x + 1) * 4];
            // Moving from x to x + 1 drops line index x + 1, which is pixel x - r, and adds index
            // x + 2r + 2, which is pixel x + r + 1.
            const std::uint8_t* entering = &line[static_cast<size_t>(x + 2 * radius + 2) * 4];
            // The line ends at index width + 2r, so the step after the last pixel would read past
            // it and is skipped.
            if (x + 1 < width)
                for (int c = 0; c < 4; ++c)
                    sum[c] += entering[c] - leaving[c];
        }
    }
}

// The same along each column, a row of sums at a time so that memory is read in order. A row is
// written once no later sum needs what it held but the row radius further down: only the last
// radius + 1 rows' pixels are kept aside, not the whole image's.
void blurColumns(unsigned char* data, int width, int height, int stride, int radius,
                 const std::vector<std::uint8_t>& mean) {
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const int kept = radius + 1;
    // With radius 2, row y sits in slot y % 3, and the row leaving after y is y - 2, stored two
    // steps earlier in a slot not yet reused.
    std::vector<std::uint8_t> ring(rowBytes * static_cast<size_t>(std::min(kept, height)));
    auto rowIn = [&](int y) { return data + static_cast<size_t>(std::clamp(y, 0, height - 1)) * stride; };
    auto keptRow = [&](int y) { return &ring[rowBytes * static_cast<size_t>(y % kept)]; };
    std::vector<int> sum(rowBytes, 0);
    // The first sum is rows -radius to radius with the edges clamped, which is row 0's window.
    for (int k = -radius; k <= radius; ++k) {
        const std::uint8_t* row = rowIn(k);
        for (size_t i = 0; i < rowBytes; ++i)
            sum[i] += row[i];
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* out = data + static_cast<size_t>(y) * stride;
        std::memcpy(keptRow(y), out, rowBytes);
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = mean[static_cast<size_t>(sum[i])];
        if (y + 1 == height) break;
        // The rows leaving lie at or above this one (kept aside); those entering, below it.
        const std::uint8_t* leaving = keptRow(std::max(0, y - radius));
        // Rows below y are still unblurred, so they are read straight from the image; past the
        // bottom they clamp to the last row, which is written only at the final step.
        const std::uint8_t* entering = rowIn(y + radius + 1);
        for (size_t i = 0; i < rowBytes; ++i)
            sum[i] += entering[i] - leaving[i];
    }
}

using namespace lanes;

// A box's rounded mean, (sum + span / 2) / span, as a multiply and a shift: with M = ceil(2^S /
// span) and e = M x span - 2^S, floor(n x M / 2^S) is floor(n / span) for every n with n x e < 2^S.
// S is the smallest that holds for the largest n (255 x span + span / 2) with M in 16 bits; none
// does past a span of 255, where a sum no longer fits a lane either.
struct BoxMean {
    std::uint16_t half = 0, multiplier = 0;
    int shift = 0; // past the 16 bits multiplyHigh drops

    static std::optional<BoxMean> of(int span) {
        if (span < 1 || span > 255) return std::nullopt;
        const std::uint64_t largest =
            255u * static_cast<std::uint64_t>(span) + static_cast<std::uint64_t>(span / 2);
        // Example for span 3: s = 16 gives M = ceil(65536 / 3) = 21846 and e = 2, and 766 x 2 <
        // 65536, so the shift is 0.
        for (int s = 16; s < 40; ++s) {
            const std::uint64_t power = std::uint64_t{1} << s;
            const std::uint64_t m =
                (power + static_cast<std::uint64_t>(span) - 1) / static_cast<std::uint64_t>(span);
            // A larger S only makes M larger, so once M needs more than 16 bits no later S can
            // fit.
            if (m >= (1u << 16)) break;
            if (largest * (m * static_cast<std::uint64_t>(span) - power) < power)
                return BoxMean{static_cast<std::uint16_t>(span / 2), static_cast<std::uint16_t>(m), s - 16};
        }
        return std::nullopt;
    }
    // Adding half before the multiply makes the floor division round to the nearest, one multiply
    // and one shift per lane.
    Lanes operator()(Lanes sum) const { return multiplyHigh(sum + half, Lanes{} + multiplier) >> shift; }
};

// blurRows with two rows at once, one in each half of the lanes (the last, when the count is odd,
// with itself).
void blurRowPairs(unsigned char* data, int width, int height, int stride, int radius, const BoxMean& mean) {
    const int padded = width + 2 * radius + 1;
    std::vector<Lanes> line(static_cast<size_t>(padded));
    for (int y = 0; y < height; y += 2) {
        unsigned char* first = data + static_cast<size_t>(y) * stride;
        // With an odd height the last row is paired with itself: it is loaded twice and written
        // once.
        unsigned char* second = y + 1 < height ? first + stride : first;
        // The rows with radius + 1 copies of their edge pixels before and radius after.
        for (int i = 0; i < padded; ++i) {
            const size_t x = static_cast<size_t>(std::clamp(i - radius - 1, 0, width - 1)) * 4;
            unsigned char pair[8];
            std::memcpy(pair, first + x, 4);
            std::memcpy(pair + 4, second + x, 4);
            line[static_cast<size_t>(i)] = load2(pair);
        }
        Lanes sum{};
        for (int i = 1; i <= 2 * radius + 1; ++i)
            sum += line[static_cast<size_t>(i)];
        for (int x = 0; x < width; ++x) {
            const Bytes out = narrow(mean(sum));
            std::memcpy(first + static_cast<size_t>(x) * 4, &out, 4);
            // The second half goes to the second row, and is skipped when that row is the first
            // one again.
            if (second != first)
                std::memcpy(second + static_cast<size_t>(x) * 4, reinterpret_cast<const char*>(&out) + 4, 4);
            if (x + 1 < width)
                sum += line[static_cast<size_t>(x + 2 * radius + 2)] - line[static_cast<size_t>(x + 1)];
        }
    }
}

// blurColumns two pixels a vector; the kept rows are as long as whole pairs, and an odd width's
// last pixel is read and written alone.
void blurColumnPairs(unsigned char* data, int width, int height, int stride, int radius,
                     const BoxMean& mean) {
    // Example: a width of 5 gives 3 pairs, and the last of them holds one real pixel and a zero
    // half.
    const int pairs = (width + 1) / 2;
    const bool odd = width % 2 != 0;
    const size_t rowBytes = static_cast<size_t>(width) * 4, keptBytes = static_cast<size_t>(pairs) * 8;
    const int kept = radius + 1;
    // The ring is zero-filled and only rowBytes of each slot are copied, so an odd width's last
    // pair reads zeros in its unused half, the same padding load gives the entering rows, and the
    // lane sums stay in step.
    std::vector<unsigned char> ring(keptBytes * static_cast<size_t>(std::min(kept, height)));
    auto rowIn = [&](int y) { return data + static_cast<size_t>(std::clamp(y, 0, height - 1)) * stride; };
    auto keptRow = [&](int y) { return &ring[keptBytes * static_cast<size_t>(y % kept)]; };
    auto load = [&](const unsigned char* row, int pair) {
        // Reading 8 bytes here would run past the row's last pixel, so that pixel is copied into a
        // zeroed pair.
        if (odd && pair == pairs - 1) {
            unsigned char last[8] = {};
            std::memcpy(last, row + static_cast<size_t>(pair) * 8, 4);
            return load2(last);
        }
        return load2(row + static_cast<size_t>(pair) * 8);
    };
    std::vector<Lanes> sum(static_cast<size_t>(pairs));
    for (int k = -radius; k <= radius; ++k) {
        const unsigned char* row = rowIn(k);
        for (int p = 0; p < pairs; ++p)
            sum[static_cast<size_t>(p)] += load(row, p);
    }
    for (int y = 0; y < height; ++y) {
        unsigned char* out = data + static_cast<size_t>(y) * stride;
        std::memcpy(keptRow(y), out, rowBytes);
        for (int p = 0; p < pairs; ++p) {
            const Bytes means = narrow(mean(sum[static_cast<size_t>(p)]));
            std::memcpy(out + static_cast<size_t>(p) * 8, &means, odd && p == pairs - 1 ? 4 : 8);
        }
        if (y + 1 == height) break;
        // The rows leaving lie at or above this one (kept aside); those entering, below it.
        const unsigned char* leaving = keptRow(std::max(0, y - radius));
        const unsigned char* entering = rowIn(y + radius + 1);
        for (int p = 0; p < pairs; ++p)
            sum[static_cast<size_t>(p)] += load(entering, p) - load2(leaving + static_cast<size_t>(p) * 8);
    }
}

} // namespace

void blurPixels(cairo_surface_t* surface, int radius, int passes) {
    // A non-positive radius or pass count, or a surface other than an ARGB32 image, leaves the
    // pixels untouched.
    if (radius <= 0 || passes <= 0 || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return;
    // Flushed before the pixels are touched directly, and marked dirty afterwards, so that Cairo's
    // view of the surface stays consistent.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    if (!data || width <= 0 || height <= 0) return;
    // Spans that BoxMean cannot handle, such as radius 128 and above, take the byte-by-byte path
    // with a look-up table instead.
    if (const std::optional<BoxMean> mean = BoxMean::of(2 * radius + 1)) {
        for (int pass = 0; pass < passes; ++pass) {
            blurRowPairs(data, width, height, stride, radius, *mean);
            blurColumnPairs(data, width, height, stride, radius, *mean);
        }
        cairo_surface_mark_dirty(surface);
        return;
    }
    const std::vector<std::uint8_t> mean = meansOf(2 * radius + 1);
    for (int pass = 0; pass < passes; ++pass) {
        blurRows(data, width, height, stride, radius, mean);
        blurColumns(data, width, height, stride, radius, mean);
    }
    cairo_surface_mark_dirty(surface);
}

ImagePtr Image::blurred(double radius, int passes, bool grow) const {
    const CairoSurface pixels = retainedSurface();
    // The radius in points is scaled and rounded, so 2.5 points at scale 2 gives 5 pixels; a
    // negative radius becomes 0, and the result is then an unblurred copy.
    int r = std::max(0, static_cast<int>(std::lround(radius * scale_)));
    // Example: with grow and r = 5, a 100 x 100 picture becomes 130 x 130 with the picture placed
    // at (15, 15).
    int margin = grow ? 3 * r : 0;
    ImagePtr out = create(pixelWidth() + 2 * margin, pixelHeight() + 2 * margin, scale_);
    if (!out) return nullptr;
    {
        CairoContext cr(out->surface());
        cairo_set_source_surface(cr, pixels, margin, margin);
        cairo_paint(cr);
    }
    blurPixels(out->surface(), r, passes);
    return out;
}

ImagePtr Image::cropped(const Rect& points) const {
    const CairoSurface pixels = retainedSurface();
    Rect bounds({0, 0}, size());
    // Clipped to the image, so a rectangle entirely outside it gives nullptr.
    Rect part = points.intersection(bounds);
    if (part.isEmpty()) return nullptr;
    // create rounds the part up to whole pixels, and the source is shifted so the part's origin
    // lands at (0, 0): a part at x = 10 points at scale 2 moves the source 20 pixels left.
    ImagePtr target = create(part.size, scale_);
    if (!target) return nullptr;
    CairoContext cr(target->surface());
    cairo_set_source_surface(cr, pixels, -part.x() * scale_, -part.y() * scale_);
    cairo_paint(cr);
    return target;
}

} // namespace gfx

namespace gfx {

ImagePtr Image::scaledToPixels(int width, int height) const {
    if (width <= 0 || height <= 0) return nullptr;
    {
        std::lock_guard lock(scaledMutex_);
        // Only one size is kept, so asking for another replaces the copy, and alternating between
        // two sizes rescales every time.
        if (scaled_ && scaled_->pixelWidth() == width && scaled_->pixelHeight() == height) return scaled_;
    }
    // At scale 1 the copy's size in points equals its size in pixels.
    ImagePtr copy = create(width, height, 1.0);
    if (!copy || pixelWidth() <= 0 || pixelHeight() <= 0) return nullptr;
    // Outside scaledMutex_: decoding an on-demand image may make the budget drop other images'
    // pixels, and with them their copies (dropPixels), which takes their scaledMutex_.
    CairoSurface source = retainedSurface();
    cairo_t* cr = cairo_create(copy->surface());
    // The factors map the whole source onto the requested size, so the aspect ratio follows width
    // and height, not the source.
    cairo_scale(cr, double(width) / pixelWidth(), double(height) / pixelHeight());
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy->surface());
    std::lock_guard lock(scaledMutex_);
    // Two threads asking for the same size may both draw; the last one to store wins, and each
    // returns its own copy.
    scaled_ = copy;
    return copy;
}

} // namespace gfx
