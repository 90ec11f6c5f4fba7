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

// Interlaced pictures must be held whole while their passes arrive (4 bytes a pixel); beyond this
// many pixels they are refused rather than decoded.
constexpr long MaxInterlacedPixels = static_cast<long>(Image::MaxDecodeWorkingBytes / 4);

// An ARGB32 surface of exactly `target` pixels (no larger than the stored size); null with a log
// line for bytes that do not decode.
CairoSurface decodePng(std::span<const std::uint8_t> bytes, PixelSize target);

} // namespace gfx::decoding
