#include "ImageDecoding.hpp"

#include "PngDecoder.hpp"
#include "TurboJpeg.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace gfx::decoding {

namespace {

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t bigEndian16(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 8 | p[1];
}

constexpr std::size_t Mebibyte = std::size_t(1) << 20;

// Refuses, with a log line, a picture whose decoder would need more than the budget beside the
// pixels it returns.
bool withinWorkingBudget(const char* format, PixelSize size, std::size_t workingBytes, const char* why) {
    if (workingBytes <= Image::MaxDecodeWorkingBytes) return true;
    platform::logf("Image: %s of %dx%d pixels refused: decoding it would take %zu MiB (%s), more than "
                   "the %zu MiB a picture may use",
                   format, size.width, size.height, (workingBytes + Mebibyte - 1) / Mebibyte, why,
                   Image::MaxDecodeWorkingBytes / Mebibyte);
    return false;
}

struct JpegComponent {
    int h = 1, v = 1; // sampling factors
};

// The frame's components and whether the picture comes in several scans (progressive, or sequential
// with a scan per component), read from the markers up to the first scan. Nothing when they do not
// read as such.
struct JpegLayout {
    std::vector<JpegComponent> components;
    bool multiScan = false;
};

bool isFrameMarker(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<JpegLayout> jpegLayout(std::span<const std::uint8_t> bytes) {
    JpegLayout layout;
    bool progressive = false;
    std::size_t at = 2; // after the start-of-image marker
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return std::nullopt;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xD8 || marker == 0xD9) return std::nullopt;
        const std::size_t length = bigEndian16(bytes.data() + at);
        if (length < 2 || length > bytes.size() - at) return std::nullopt;
        const auto segment = bytes.subspan(at + 2, length - 2);
        if (isFrameMarker(marker)) {
            if (segment.size() < 6) return std::nullopt;
            const std::size_t count = segment[5];
            if (count == 0 || segment.size() < 6 + 3 * count) return std::nullopt;
            layout.components.clear();
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t factors = segment[6 + 3 * i + 1];
                if ((factors >> 4) == 0 || (factors & 0x0F) == 0) return std::nullopt;
                layout.components.push_back({factors >> 4, factors & 0x0F});
            }
            progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
        } else if (marker == 0xDA) {
            if (layout.components.empty() || segment.empty()) return std::nullopt;
            layout.multiScan = progressive || segment[0] < layout.components.size();
            return layout;
        }
        at += length;
    }
    return std::nullopt;
}

// What libjpeg allocates for a picture: a picture in several scans is kept as coefficients, 64 of
// 2 bytes for each block of 8 x 8 samples of each component (blocks rounded up to whole units); one
// in a single scan is decoded a band of rows at a time.
std::size_t jpegWorkingBytes(const JpegLayout& layout, PixelSize size) {
    int hMax = 1, vMax = 1;
    for (const auto& c : layout.components) {
        hMax = std::max(hMax, c.h);
        vMax = std::max(vMax, c.v);
    }
    const auto width = static_cast<std::size_t>(size.width), height = static_cast<std::size_t>(size.height);
    auto ceilDiv = [](std::size_t a, std::size_t b) { return (a + b - 1) / b; };
    std::size_t bytes = 0;
    for (const auto& c : layout.components) {
        const auto h = static_cast<std::size_t>(c.h), v = static_cast<std::size_t>(c.v);
        if (layout.multiScan) {
            const std::size_t across = ceilDiv(ceilDiv(width * h, static_cast<std::size_t>(hMax) * 8), h) * h;
            const std::size_t down = ceilDiv(ceilDiv(height * v, static_cast<std::size_t>(vMax) * 8), v) * v;
            bytes += across * down * 64 * 2;
        }
        // A band of rows, with the rows above and below that smooth upsampling reads.
        bytes += width * static_cast<std::size_t>(vMax) * 8 * 3;
    }
    return bytes;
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
    const PixelSize size{width, height};
    // Markers that TurboJPEG read but this does not: the costliest layout of four components.
    const JpegLayout layout = jpegLayout(bytes).value_or(JpegLayout{std::vector<JpegComponent>(4), true});
    if (!withinWorkingBudget(layout.multiScan ? "progressive JPEG" : "JPEG", size,
                             jpegWorkingBytes(layout, size),
                             layout.multiScan ? "the coefficients of every scan" : "rows"))
        return std::nullopt;
    return size;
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
        const PixelSize size{static_cast<int>(width), static_cast<int>(height)};
        // Rows of up to 8 bytes a pixel (16-bit RGBA) with the row before them, the row as RGBA and
        // the filter's column map; an interlaced picture is held whole while its passes arrive.
        const bool interlaced = bytes.size() > 28 && bytes[28] != 0;
        std::size_t working = std::size_t{width} * 24;
        if (interlaced) working += std::size_t{width} * height * 4;
        if (!withinWorkingBudget(interlaced ? "interlaced PNG" : "PNG", size, working,
                                 interlaced ? "every pixel, while its passes arrive" : "rows"))
            return std::nullopt;
        return size;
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
    // The same bounds as when the image was made: an on-demand image's file may have changed since.
    if (sniff(bytes) == Format::Png && !readHeader(bytes)) return {};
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
