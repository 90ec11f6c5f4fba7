#include "ImageDecoding.hpp"

#include "PngDecoder.hpp"
#include "TurboJpeg.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace gfx::decoding {

namespace {

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::optional<PixelSize> jpegHeader(tjhandle tj, std::span<const std::uint8_t> bytes) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        platform::logf("Image: JPEG header does not decode (%s)", tjGetErrorStr2(tj));
        return std::nullopt;
    }
    if (!sizeAllowed(width, height)) {
        platform::logf("Image: JPEG of %dx%d pixels refused", width, height);
        return std::nullopt;
    }
    return PixelSize{width, height};
}

// The smallest of TurboJPEG's scaling factors whose output still covers the target, so that the
// final filter only ever halves the picture at most.
PixelSize jpegDecodeSize(PixelSize source, PixelSize target) {
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    PixelSize best = source;
    for (int i = 0; factors && i < count; ++i) {
        PixelSize scaled{TJSCALED(source.width, factors[i]), TJSCALED(source.height, factors[i])};
        if (scaled.width >= target.width && scaled.height >= target.height &&
            static_cast<long>(scaled.width) * scaled.height < static_cast<long>(best.width) * best.height)
            best = scaled;
    }
    return best;
}

CairoSurface scaledTo(cairo_surface_t* source, PixelSize target) {
    CairoSurface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target.width, target.height));
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) return {};
    CairoContext cr(out);
    cairo_scale(cr, static_cast<double>(target.width) / cairo_image_surface_get_width(source),
                static_cast<double>(target.height) / cairo_image_surface_get_height(source));
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_surface_flush(out);
    return out;
}

CairoSurface decodeJpeg(std::span<const std::uint8_t> bytes, PixelSize target) {
    TurboHandle tj(tjInitDecompress());
    if (!tj.handle) return {};
    auto source = jpegHeader(tj.handle, bytes);
    if (!source) return {};
    const PixelSize size = jpegDecodeSize(*source, target);
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
    cairo_surface_flush(surface);
    int result = tjDecompress2(tj.handle, bytes.data(), static_cast<unsigned long>(bytes.size()),
                               cairo_image_surface_get_data(surface), size.width,
                               cairo_image_surface_get_stride(surface), size.height, nativeArgbFormat(),
                               TJFLAG_ACCURATEDCT);
    if (result != 0) {
        // Harmless warnings (stray bytes between markers) still give a whole picture; a file cut
        // off in its data does not, and would show a grey lower part.
        std::string message = tjGetErrorStr2(tj.handle);
        bool fatal =
            tjGetErrorCode(tj.handle) == TJERR_FATAL || message.find("Premature end") != std::string::npos;
        if (fatal) {
            platform::logf("Image: JPEG does not decode (%s)", message.c_str());
            return {};
        }
    }
    cairo_surface_mark_dirty(surface);
    if (size.width == target.width && size.height == target.height) return surface;
    return scaledTo(surface, target);
}

} // namespace

bool sizeAllowed(long width, long height) {
    return width > 0 && height > 0 && width <= Image::MaxPixelDimension && height <= Image::MaxPixelDimension;
}

Format sniff(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), PngSignature, 8) == 0) return Format::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return Format::Jpeg;
    return Format::Unknown;
}

std::optional<PixelSize> readHeader(std::span<const std::uint8_t> bytes) {
    switch (sniff(bytes)) {
    case Format::Png: {
        // Read here, before any decoder, so that a small file announcing a huge image allocates nothing.
        if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
            platform::log("Image: PNG without a header");
            return std::nullopt;
        }
        std::uint32_t width = bigEndian32(bytes.data() + 16), height = bigEndian32(bytes.data() + 20);
        if (!sizeAllowed(width, height)) {
            platform::logf("Image: PNG of %ux%u pixels refused", width, height);
            return std::nullopt;
        }
        return PixelSize{static_cast<int>(width), static_cast<int>(height)};
    }
    case Format::Jpeg: {
        TurboHandle tj(tjInitDecompress());
        if (!tj.handle) return std::nullopt;
        return jpegHeader(tj.handle, bytes);
    }
    case Format::Unknown:
        break;
    }
    platform::logf("Image: %zu bytes are neither PNG nor JPEG", bytes.size());
    return std::nullopt;
}

namespace {

PixelSize scaledBy(PixelSize source, double factor) {
    if (factor >= 1) return source;
    auto side = [factor](int length) { return std::max(1, static_cast<int>(std::lround(length * factor))); };
    return {side(source.width), side(source.height)};
}

} // namespace

PixelSize fitWithin(PixelSize source, PixelSize bound) {
    double factor = 1;
    if (bound.width > 0 && source.width > bound.width)
        factor = std::min(factor, static_cast<double>(bound.width) / source.width);
    if (bound.height > 0 && source.height > bound.height)
        factor = std::min(factor, static_cast<double>(bound.height) / source.height);
    return scaledBy(source, factor);
}

PixelSize coverWith(PixelSize source, PixelSize cover) {
    double factor = 0;
    if (cover.width > 0) factor = std::max(factor, static_cast<double>(cover.width) / source.width);
    if (cover.height > 0) factor = std::max(factor, static_cast<double>(cover.height) / source.height);
    return scaledBy(source, factor > 0 ? factor : 1);
}

CairoSurface decode(std::span<const std::uint8_t> bytes, PixelSize target) {
    switch (sniff(bytes)) {
    case Format::Png:
        return decodePng(bytes, target);
    case Format::Jpeg:
        return decodeJpeg(bytes, target);
    case Format::Unknown:
        break;
    }
    platform::logf("Image: %zu bytes are neither PNG nor JPEG", bytes.size());
    return {};
}

} // namespace gfx::decoding
