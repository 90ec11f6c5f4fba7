#pragma once
// PNG decoding with libpng, row by row into a box filter: memory holds one source row and the
// target picture, whatever the stored size (interlaced pictures, which arrive in passes, are the
// exception and are bounded on their own).
//
// Thread rules: any thread.

#include "gfx/Cairo.hpp"
#include "gfx/Image.hpp"

#include <cstdint>
#include <span>

namespace gfx::decoding {

// Interlaced pictures must be held whole while their passes arrive; beyond this many pixels
// (64 MB of rows) they are refused rather than decoded.
constexpr long MaxInterlacedPixels = 4096L * 4096L;

// An ARGB32 surface of exactly `target` pixels (no larger than the stored size); null with a log
// line for bytes that do not decode.
CairoSurface decodePng(std::span<const std::uint8_t> bytes, PixelSize target);

} // namespace gfx::decoding
