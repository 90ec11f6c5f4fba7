#pragma once
// Pixel kernels' vectors: two ARGB32 pixels' channels a vector, a 16-bit lane each, which leaves
// room for the sums and products the kernels make and keeps eight lanes to a vector register.
// Internal to the image library.

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gfx::lanes {

using Lanes = std::uint16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(8)));
using PixelLanes = std::uint16_t __attribute__((vector_size(8)));
using PixelBytes = std::uint8_t __attribute__((vector_size(4)));

inline Lanes load2(const unsigned char* pixels) {
    Bytes bytes;
    std::memcpy(&bytes, pixels, sizeof bytes);
    return __builtin_convertvector(bytes, Lanes);
}

inline PixelLanes load1(const unsigned char* pixel) {
    PixelBytes bytes;
    std::memcpy(&bytes, pixel, sizeof bytes);
    return __builtin_convertvector(bytes, PixelLanes);
}

// Lanes that each hold a channel (at most 255) back to bytes.
inline Bytes narrow(Lanes lanes) {
    return __builtin_convertvector(lanes, Bytes);
}

inline void store2(unsigned char* pixels, Lanes lanes) {
    const Bytes bytes = narrow(lanes);
    std::memcpy(pixels, &bytes, sizeof bytes);
}

// a x b / 255 into a, for channels, rounded as Cairo's compositing rounds it; any vector of 16-bit
// lanes (in place: a vector wider than the default machine's is passed differently on others).
template <typename V> inline void multiply(V& a, const V& b) {
    const V t = a * b + 128;
    a = (t + (t >> 8)) >> 8;
}

// The high 16 bits of each lane's product.
inline Lanes multiplyHigh(Lanes a, Lanes b) {
#ifdef __SSE2__
    return reinterpret_cast<Lanes>(
        _mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
#else
    using Wide = std::uint32_t __attribute__((vector_size(32)));
    return __builtin_convertvector(
        (__builtin_convertvector(a, Wide) * __builtin_convertvector(b, Wide)) >> 16, Lanes);
#endif
}

} // namespace gfx::lanes
