/*
 * Loads, creates and transforms bitmaps held as Cairo ARGB32 image surfaces, each with a point
 * scale. Input bytes are sniffed as PNG or JPEG, and the header size is checked against
 * MaxPixelDimension before any pixel buffer exists. Every surface then goes through adopt, which
 * takes ownership or destroys it. named resolves bundled resources from a checked name, tries
 * scale variants and caches hits under a mutex. The other methods read pixels, encode PNG or JPEG,
 * and return resized, blurred or cropped copies, each on a fresh surface.
 */
#include "ui/Image.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <turbojpeg.h>
#include <vector>

namespace ui {

namespace {

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool sizeAllowed(long width, long height) {
    // Both sides must be positive and at most MaxPixelDimension, so zero or negative sizes fail
    // too.
    return width > 0 && height > 0 && width <= Image::MaxPixelDimension && height <= Image::MaxPixelDimension;
}

std::uint32_t bigEndian32(const std::uint8_t* p) {
    // Reads four bytes with the most significant first, the order the PNG header uses.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool isPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), PngSignature, 8) == 0;
}

bool isJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

struct ByteReader {
    // A read cursor over the input for Cairo's stream callback; offset counts the bytes already
    // handed out.
    std::span<const std::uint8_t> bytes;
    size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // Comparing the remaining bytes with length cannot underflow, because offset never passes
    // size. A short read reports an error and decoding fails.
    if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    // Each chunk Cairo writes is appended, so the string ends up holding the whole PNG file.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decodePng(std::span<const std::uint8_t> bytes) {
    // The header is read before Cairo so that a small file announcing a huge image allocates nothing.
    if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        platform::log("Image: PNG without a header");
        return nullptr;
    }
    // Width and height follow the IHDR tag at byte 12, at bytes 16 and 20.
    std::uint32_t width = bigEndian32(bytes.data() + 16), height = bigEndian32(bytes.data() + 20);
    if (!sizeAllowed(width, height)) {
        platform::logf("Image: PNG of %ux%u pixels refused", width, height);
        return nullptr;
    }
    ByteReader reader{bytes};
    // Cairo hands back a surface even on failure, in an error state, hence the status check and
    // the destroy.
    cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
        platform::logf("Image: PNG does not decode (%s)",
                       cairo_status_to_string(cairo_surface_status(decoded)));
        cairo_surface_destroy(decoded);
        return nullptr;
    }
    if (cairo_image_surface_get_format(decoded) == CAIRO_FORMAT_ARGB32) return decoded;
    // Opaque and grey PNGs come back in other formats; every image here is ARGB32.
    cairo_surface_t* argb = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(decoded), cairo_image_surface_get_height(decoded));
    cairo_t* cr = cairo_create(argb);
    cairo_set_source_surface(cr, decoded, 0, 0);
    // SOURCE copies pixels instead of blending them onto the target, so the result equals the
    // decoded image.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(decoded);
    return argb;
}

struct TurboHandle {
    tjhandle handle;
    // Owns a TurboJPEG handle and destroys it on every return path. Copying is deleted so the
    // handle is destroyed once.
    explicit TurboHandle(tjhandle h)
        : handle(h) {}
    ~TurboHandle() {
        if (handle) tjDestroy(handle);
    }
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;
};

// Cairo's ARGB32 is a native-endian 32-bit word; name the byte order TurboJPEG should use for it.
int nativeArgbFormat() {
    const std::uint32_t probe = 1;
    // On a little-endian machine the low byte of the word comes first in memory, giving blue,
    // green, red, alpha.
    return *reinterpret_cast<const std::uint8_t*>(&probe) == 1 ? TJPF_BGRA : TJPF_ARGB;
}

cairo_surface_t* decodeJpeg(std::span<const std::uint8_t> bytes) {
    TurboHandle tj(tjInitDecompress());
    if (!tj.handle) return nullptr;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* data = const_cast<unsigned char*>(bytes.data());
    auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(tj.handle, data, size, &width, &height, &subsampling, &colorspace) != 0) {
        platform::logf("Image: JPEG header does not decode (%s)", tjGetErrorStr2(tj.handle));
        return nullptr;
    }
    if (!sizeAllowed(width, height)) {
        platform::logf("Image: JPEG of %dx%d pixels refused", width, height);
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo must be flushed before its memory is written directly, and marked dirty afterwards.
    cairo_surface_flush(surface);
    // Decodes straight into the surface, with the surface stride as the pitch so padded rows line
    // up.
    int result = tjDecompress2(tj.handle, data, size, cairo_image_surface_get_data(surface), width,
                               cairo_image_surface_get_stride(surface), height, nativeArgbFormat(),
                               TJFLAG_ACCURATEDCT);
    if (result != 0) {
        // Harmless warnings (stray bytes between markers) still give a whole picture; a file cut
        // off in its data does not, and would show a grey lower part.
        std::string message = tjGetErrorStr2(tj.handle);
        bool fatal =
            tjGetErrorCode(tj.handle) == TJERR_FATAL || message.find("Premature end") != std::string::npos;
        if (fatal) {
            platform::logf("Image: JPEG does not decode (%s)", message.c_str());
            cairo_surface_destroy(surface);
            return nullptr;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

bool safeResourceName(std::string_view name) {
    // Refuses empty names, names starting with a dot and any name holding a slash, backslash or
    // NUL, so a name cannot step out of the resources folder.
    if (name.empty() || name.front() == '.') return false;
    // The explicit length keeps the NUL in the set; a plain literal would end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::mutex namedMutex;
// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, ImagePtr, std::less<>>& namedCache() {
    static std::map<std::string, ImagePtr, std::less<>> cache;
    return cache;
}

} // namespace

Image::Image(cairo_surface_t* surface, double scale)
    : surface_(surface)
    , scale_(scale > 0 ? scale : 1.0) {}

Image::~Image() {
    cairo_surface_destroy(surface_);
}

ImagePtr Image::adopt(cairo_surface_t* surface, double scale) {
    // adopt owns the surface in every case, since a rejected one is destroyed here, so callers
    // never destroy it themselves.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    return ImagePtr(new Image(surface, scale));
}

ImagePtr Image::create(int pixelWidth, int pixelHeight, double scale, bool opaque) {
    if (!sizeAllowed(pixelWidth, pixelHeight)) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight);
    if (opaque) {
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return adopt(surface, scale);
}

ImagePtr Image::create(Size points, double scale, bool opaque) {
    if (!(scale > 0)) scale = 1;
    // The small subtraction keeps rounding noise from adding a pixel: 10 points at scale 1.5 gives
    // 15 pixels even if the product is 15.000000001, while 10.1 points gives ceil(15.15) = 16.
    auto pixels = [scale](double v) { return static_cast<int>(std::ceil(v * scale - 1e-9)); };
    // Checked as points times scale before the int cast, so huge sizes, and NaN through the
    // negated comparisons, are refused first.
    if (!(points.width > 0) || !(points.height > 0) || points.width * scale > MaxPixelDimension ||
        points.height * scale > MaxPixelDimension)
        return nullptr;
    return create(pixels(points.width), pixels(points.height), scale, opaque);
}

ImagePtr Image::decode(std::span<const std::uint8_t> bytes, double scale) {
    cairo_surface_t* surface = nullptr;
    if (isPng(bytes))
        surface = decodePng(bytes);
    else if (isJpeg(bytes))
        surface = decodeJpeg(bytes);
    else
        platform::logf("Image: %zu bytes are neither PNG nor JPEG", bytes.size());
    // Null when neither decoder produced a surface.
    return surface ? adopt(surface, scale) : nullptr;
}

ImagePtr Image::decode(std::string_view bytes, double scale) {
    return decode(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), scale);
}

ImagePtr Image::fromFile(const std::string& path, double scale) {
    auto bytes = platform::readFile(path);
    if (!bytes) return nullptr;
    return decode(std::string_view(*bytes), scale);
}

ImagePtr Image::named(std::string_view name) {
    if (!safeResourceName(name)) {
        // %.* is used because a string_view need not end in NUL.
        platform::logf("Image: resource name refused: %.*s", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    {
        // The lock covers only the cache lookup, not file reading. If two callers load one name at
        // once, emplace keeps the first entry.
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
        // A missing or undecodable file falls through to the next candidate.
        if (!image) continue;
        // Both the cache key and the image name are the name as requested, not the file that was
        // found.
        image->setName(base);
        std::lock_guard lock(namedMutex);
        namedCache().emplace(base, image);
        return image;
    }
    return nullptr;
}

void Image::clearNamedCache() {
    std::lock_guard lock(namedMutex);
    namedCache().clear();
}

int Image::pixelWidth() const {
    return cairo_image_surface_get_width(surface_);
}
int Image::pixelHeight() const {
    return cairo_image_surface_get_height(surface_);
}

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    // Flushing makes pending Cairo drawing reach memory before it is read.
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t word;
    std::memcpy(&word, row + 4 * x, 4);
    // Cairo stores premultiplied colour, so each channel is divided by alpha. Alpha 0x80 with red
    // 0x40 gives red about 0.5; zero alpha returns clear and avoids division by zero.
    double a = (word >> 24 & 0xFF) / 255.0;
    if (a == 0) return Color::clear();
    return {(word >> 16 & 0xFF) / 255.0 / a, (word >> 8 & 0xFF) / 255.0 / a, (word & 0xFF) / 255.0 / a, a};
}

std::optional<std::string> Image::pngData() const {
    std::string out;
    if (cairo_surface_write_to_png_stream(surface_, appendBytes, &out) != CAIRO_STATUS_SUCCESS)
        return std::nullopt;
    return out;
}

bool Image::writePng(const std::string& path) const {
    auto data = pngData();
    return data && platform::writeFileAtomically(path, *data, 0644);
}

std::optional<std::string> Image::jpegData(double quality) const {
    TurboHandle tj(tjInitCompress());
    if (!tj.handle) return std::nullopt;
    cairo_surface_flush(surface_);
    // Premultiplied pixels are the image composited over black, which is what JPEG should show.
    int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    int result = tjCompress2(tj.handle, cairo_image_surface_get_data(surface_), pixelWidth(),
                             cairo_image_surface_get_stride(surface_), pixelHeight(), nativeArgbFormat(),
                             &out, &outSize, TJSAMP_420, q, TJFLAG_ACCURATEDCT);
    std::optional<std::string> bytes;
    if (result == 0) bytes.emplace(reinterpret_cast<const char*>(out), outSize);
    // TurboJPEG allocated the output buffer, so it is freed after the copy whether or not
    // compression succeeded.
    tjFree(out);
    return bytes;
}

ImagePtr Image::resized(Size points, ResizeMode mode, double scale, bool opaque) const {
    // A non-positive or NaN scale keeps the source's own scale.
    if (!(scale > 0)) scale = scale_;
    ImagePtr target = create(points, scale, opaque);
    if (!target) return nullptr;
    double tw = target->pixelWidth(), th = target->pixelHeight();
    double sw = pixelWidth(), sh = pixelHeight();
    double sx = tw / sw, sy = th / sh, ox = 0, oy = 0;
    if (mode != ResizeMode::Stretch) {
        // AspectFill takes the larger ratio so the image covers the target, and AspectFit the
        // smaller so it fits whole; both are centred. A 200x100 source into 100x100: fit scales by
        // 0.5 with y offset 25, fill scales by 1 with x offset -50.
        double s = mode == ResizeMode::AspectFill ? std::max(sx, sy) : std::min(sx, sy);
        sx = sy = s;
        ox = (tw - sw * s) / 2;
        oy = (th - sh * s) / 2;
    }
    cairo_t* cr = cairo_create(target->surface());
    cairo_translate(cr, ox, oy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, surface_, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Padding keeps the edges from fading into transparency when the image is scaled up.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // Filling only the source rectangle keeps the padding from spreading past the picture, so
    // AspectFit's bars stay as create left them.
    cairo_rectangle(cr, 0, 0, sw, sh);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target->surface());
    return target;
}

namespace {

// One box blur of premultiplied ARGB words along rows or columns, with a running sum.
void boxBlurPass(unsigned char* data, int width, int height, int stride, int radius, bool horizontal) {
    int length = horizontal ? width : height, lines = horizontal ? height : width;
    // The line is copied first, because writing in place would feed blurred values back into the
    // running sum.
    std::vector<std::uint32_t> line(static_cast<size_t>(length));
    auto word = [&](int l, int i) -> std::uint32_t* {
        int x = horizontal ? i : l, y = horizontal ? l : i;
        return reinterpret_cast<std::uint32_t*>(data + y * stride + 4 * x);
    };
    const int span = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[static_cast<size_t>(i)] = *word(l, i);
        // Positions past either end repeat the edge pixel.
        auto at = [&](int i) { return line[static_cast<size_t>(std::clamp(i, 0, length - 1))]; };
        long sum[4] = {0, 0, 0, 0};
        // The first window is centred on position 0.
        for (int k = -radius; k <= radius; ++k)
            for (int c = 0; c < 4; ++c)
                sum[c] += (at(k) >> (8 * c)) & 0xFF;
        for (int i = 0; i < length; ++i) {
            std::uint32_t out = 0;
            for (int c = 0; c < 4; ++c)
                out |= static_cast<std::uint32_t>((sum[c] + span / 2) / span) << (8 * c);
            *word(l, i) = out;
            // Slides the window one step, dropping the oldest value and adding the next.
            std::uint32_t leaving = at(i - radius), entering = at(i + radius + 1);
            for (int c = 0; c < 4; ++c)
                sum[c] += static_cast<long>((entering >> (8 * c)) & 0xFF) -
                          static_cast<long>((leaving >> (8 * c)) & 0xFF);
        }
    }
}

} // namespace

ImagePtr Image::blurred(double radius, int passes, bool grow) const {
    // The radius is given in points; 2.4 points at scale 2 becomes 5 pixels.
    int r = std::max(0, static_cast<int>(std::lround(radius * scale_)));
    // grow adds 3r on each side so the blur can spread beyond the original edges instead of being
    // cut.
    int margin = grow ? 3 * r : 0;
    ImagePtr out = create(pixelWidth() + 2 * margin, pixelHeight() + 2 * margin, scale_);
    if (!out) return nullptr;
    cairo_t* cr = cairo_create(out->surface());
    cairo_set_source_surface(cr, surface_, margin, margin);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(out->surface());
    unsigned char* data = cairo_image_surface_get_data(out->surface());
    int stride = cairo_image_surface_get_stride(out->surface());
    // Each pass blurs rows, then columns; with r == 0 the copy is returned unblurred.
    for (int pass = 0; r > 0 && pass < passes; ++pass) {
        boxBlurPass(data, out->pixelWidth(), out->pixelHeight(), stride, r, true);
        boxBlurPass(data, out->pixelWidth(), out->pixelHeight(), stride, r, false);
    }
    cairo_surface_mark_dirty(out->surface());
    return out;
}

ImagePtr Image::cropped(const Rect& points) const {
    Rect bounds({0, 0}, size());
    Rect part = points.intersection(bounds);
    // A rectangle wholly outside the image gives null.
    if (part.isEmpty()) return nullptr;
    ImagePtr target = create(part.size, scale_);
    if (!target) return nullptr;
    cairo_t* cr = cairo_create(target->surface());
    // The negative pixel offset moves the wanted part to the origin of the new surface.
    cairo_set_source_surface(cr, surface_, -part.x() * scale_, -part.y() * scale_);
    cairo_paint(cr);
    cairo_destroy(cr);
    return target;
}

} // namespace ui
