#pragma once
// A bitmap image: a Cairo ARGB32 surface (premultiplied alpha) and the scale that maps its pixels to
// points. Images are shared (ImagePtr) and not changed once made, except by the code that creates
// one to draw into it.
//
// An on-demand image keeps its compressed bytes and decodes when its pixels are first asked for;
// only the most recently used hold pixels, together at most MaxDecodedOnDemandBytes, so that
// pictures shown a few at a time (channel wallpapers and logos) cost their compressed size while
// they are not shown.
//
// Thread rules: any thread. The pixels of an on-demand image may be dropped whenever another
// on-demand image decodes: code that holds surface() across such a decode takes a reference first
// (cairo_set_source_surface does); the image's own operations do.

#include "gfx/Cairo.hpp"
#include "gfx/Color.hpp"
#include "gfx/Geometry.hpp"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gfx {

class Image;
using ImagePtr = std::shared_ptr<Image>;

// A size in pixels; as a decoding bound, a zero side leaves that side free.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

enum class ResizeMode {
    Stretch,    // the whole image into the target, aspect ratio not kept
    AspectFill, // scaled to cover the target, the overflow cropped evenly from both sides
    AspectFit,  // scaled to fit inside the target, centred, the rest transparent
};

class Image {
public:
    // Larger images are refused when decoding or creating: they would take hundreds of megabytes.
    static constexpr int MaxPixelDimension = 8192;
    // What a decoder may allocate beside the pixels it returns, estimated from the header before it
    // starts: a progressive JPEG (or one in a scan per component) keeps every coefficient of the
    // picture, 2 bytes a sample, however small it decodes; an interlaced PNG keeps every pixel. The
    // largest picture a broadcaster really sends is a few megapixels (a tablet wallpaper at double
    // scale has 3.1); 64 MiB still holds a progressive photograph of 11 megapixels (22 with the usual
    // 4:2:0 colour), while 8192 x 8192 progressive pixels would take 384 MiB. Larger pictures are
    // refused with a log line.
    static constexpr std::size_t MaxDecodeWorkingBytes = std::size_t(64) << 20;

    // A transparent image (or opaque black) of the size in pixels; nullptr for a size beyond limits.
    static ImagePtr create(int pixelWidth, int pixelHeight, double scale = 1.0, bool opaque = false);
    // Size in points at a scale; the pixel size is rounded up.
    static ImagePtr create(Size points, double scale, bool opaque = false);
    // PNG or JPEG bytes; nullptr (with a log line) for anything else, a truncated file or an image
    // beyond MaxPixelDimension or MaxDecodeWorkingBytes. A picture larger than `bound` is scaled down while
    // it decodes (aspect ratio kept) and keeps the given scale, so it comes out smaller in points too.
    static ImagePtr decode(std::span<const std::uint8_t> bytes, double scale = 1.0, PixelSize bound = {});
    static ImagePtr decode(std::string_view bytes, double scale = 1.0, PixelSize bound = {});
    // The same for a picture shown filling a view of `cover` pixels (aspect fill): scaled down while it
    // decodes until it just covers both sides, never enlarged. A zero side is free.
    static ImagePtr decodeToCover(std::span<const std::uint8_t> bytes, double scale, PixelSize cover);
    // An on-demand image of PNG or JPEG bytes: only the header is read now (nullptr, with a log line,
    // when it does not read); bytes that fail to decode later show as a transparent picture.
    static ImagePtr decodeOnDemand(std::string bytes, double scale = 1.0, PixelSize bound = {});
    // The same for a picture in a file that keeps it: nothing of it stays in memory while its pixels
    // are not held, and each decode reads the file again (a file gone or changed by then shows as a
    // transparent picture of the size read now).
    static ImagePtr decodeOnDemandFromFile(std::string path, double scale = 1.0, PixelSize bound = {});
    // The bytes of pixels that on-demand images hold together at most: what one screen shows (a
    // phone's wallpaper is 2.8 MiB, a tablet's 12 MiB, a strip of logos far less) and what comes in
    // when the screen changes. The image used last always keeps its own, whatever its size.
    static constexpr std::size_t MaxDecodedOnDemandBytes = std::size_t(16) << 20;
    // Another limit (tests, benches); returns the one before. And the bytes held now.
    static std::size_t setDecodedOnDemandLimit(std::size_t bytes);
    static std::size_t decodedOnDemandBytes();
    static ImagePtr fromFile(const std::string& path, double scale = 1.0);
    // An image that ships with the program, from platform::Folders::resources(): "name@2x.png"
    // (scale 2) first, then "name.png", "name.jpg"; a name with an extension is looked up as given.
    // Names are plain file names, never paths. Found images are kept for the process.
    static ImagePtr named(std::string_view name);
    static void clearNamedCache();
    // Takes over a reference to an ARGB32 image surface.
    static ImagePtr adopt(cairo_surface_t* surface, double scale);

    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int pixelWidth() const { return pixels_.width; }
    int pixelHeight() const { return pixels_.height; }
    double scale() const { return scale_; }
    Size size() const { return {pixelWidth() / scale_, pixelHeight() / scale_}; }
    // Decodes an on-demand image's pixels when they are not held.
    cairo_surface_t* surface() const;
    bool isOnDemand() const { return !compressed_.empty() || !path_.empty(); }
    // Whether the pixels are in memory (always, but for an on-demand image not yet or no longer used).
    bool hasPixels() const;
    // Drops an on-demand image's pixels (the next use decodes them again); others keep theirs.
    void releasePixels() const;

    // The name it was loaded by (named()), else empty; view dumps show it.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // Pixel at (x, y) in pixels with straight alpha; clear outside the image.
    Color pixel(int x, int y) const;

    std::optional<std::string> pngData() const;
    // Quality 0..1, as the platform's JPEG representation takes it. Transparency turns black.
    std::optional<std::string> jpegData(double quality) const;
    bool writePng(const std::string& path) const;

    // A new image of the target size in points at the given scale (0: this image's scale), drawn
    // with a high-quality filter.
    ImagePtr resized(Size points, ResizeMode mode = ResizeMode::Stretch, double scale = 0,
                     bool opaque = false) const;
    // Blurred by `passes` box blurs of the radius (in points; three passes come close to a
    // Gaussian). With grow, the image gains three radii on each side so that nothing is cut off.
    ImagePtr blurred(double radius, int passes = 3, bool grow = false) const;
    // The part of the image inside rect (in points), at the same scale.
    ImagePtr cropped(const Rect& points) const;
    // This image filtered down to the given pixel size, kept for the next call of the same size:
    // a view drawn every frame at one size scales its picture once, not on every frame. An on-demand
    // image's copy goes when its pixels go.
    ImagePtr scaledToPixels(int width, int height) const;

private:
    Image(cairo_surface_t* surface, double scale);
    Image(std::string compressed, std::string path, PixelSize pixels, double scale);
    friend class OnDemandBudget;
    // A reference of the caller's own to the pixels, which an on-demand image may drop meanwhile.
    CairoSurface retainedSurface() const;
    void dropPixels() const;

    mutable std::mutex mutex_; // guards surface_ of an on-demand image
    mutable CairoSurface surface_;
    mutable std::mutex scaledMutex_; // guards scaled_
    mutable ImagePtr scaled_;
    PixelSize pixels_;
    double scale_;
    std::string name_;
    const std::string compressed_; // an on-demand image's bytes, or
    const std::string path_;       // the file that holds them
};

// Blurs an ARGB32 image surface's pixels where they lie, by `passes` box blurs of radius pixels
// (Image::blurred's blur, for pixels the caller owns and will not keep as they were).
void blurPixels(cairo_surface_t* surface, int radius, int passes = 3);

} // namespace gfx
