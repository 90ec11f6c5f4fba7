#pragma once
// Decoders for the picture formats the client reads, PNG (libpng, row by row) and JPEG (TurboJPEG,
// with its decode-time scaling), both scaling down while they decode: a huge picture bound for a
// small place never exists at full size in memory.
//
// Thread rules: any thread; nothing is shared between calls.

#include "gfx/Cairo.hpp"
#include "gfx/Image.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace gfx::decoding {

enum class Format { Png, Jpeg, Unknown };

Format sniff(std::span<const std::uint8_t> bytes);
// Both sides positive and within Image::MaxPixelDimension.
bool sizeAllowed(long width, long height);

// The stored size from the header alone; nullopt (with a log line) for bytes that are neither PNG
// nor JPEG, a header that does not read, or a size beyond Image::MaxPixelDimension.
std::optional<PixelSize> readHeader(std::span<const std::uint8_t> bytes);

// The size a picture of `source` pixels decodes to under `bound`: scaled down with its aspect ratio
// kept (at least one pixel a side), never up. A zero side of the bound leaves that side free.
PixelSize fitWithin(PixelSize source, PixelSize bound);
// source scaled down (aspect kept) to the smallest size that still covers both sides of `cover`.
PixelSize coverWith(PixelSize source, PixelSize cover);

// An ARGB32 surface of exactly `target` pixels (the size fitWithin gave); null, with a log line,
// for bytes that do not decode.
CairoSurface decode(std::span<const std::uint8_t> bytes, PixelSize target);

} // namespace gfx::decoding
