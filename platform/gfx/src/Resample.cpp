#include "gfx/Resample.hpp"

#include "PixelLanes.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace gfx {

namespace {

using namespace lanes;

int floorDiv(int a, int b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Each target pixel lies at its centre; seen from the reduced pixels (centres at whole numbers) the
// j-th of a factor's pixels lies k / (2 x factor) from its own reduced pixel, k = 2j + 1 - factor:
// it mixes that pixel with its left neighbour when k < 0, its right one when k > 0. Target pixels
// go in pairs, j and j + 1, four lanes each.
template <int Factor> struct Weights {
    static constexpr int Whole = 2 * Factor;          // the weights of one direction sum to this
    static constexpr int Shift = Factor == 2 ? 4 : 6; // log2(Whole x Whole)
    static constexpr int k(int j) { return 2 * j + 1 - Factor; }
    static constexpr std::uint16_t left(int j) { return static_cast<std::uint16_t>(k(j) < 0 ? -k(j) : 0); }
    static constexpr std::uint16_t right(int j) { return static_cast<std::uint16_t>(k(j) > 0 ? k(j) : 0); }
    static constexpr std::uint16_t own(int j) {
        return static_cast<std::uint16_t>(Whole - left(j) - right(j));
    }
    static constexpr Lanes pair(std::uint16_t a, std::uint16_t b) { return Lanes{a, a, a, a, b, b, b, b}; }

    // Pair p of a reduced pixel o's target pixels, mixed along the row (l and r its neighbours;
    // each lane Whole times a channel) and then rounded down to a channel.
    template <int P> static Lanes mix(const Lanes& l, const Lanes& o, const Lanes& r) {
        constexpr int j = 2 * P;
        Lanes sum = pair(own(j), own(j + 1)) * o + static_cast<std::uint16_t>(Whole * Whole / 2);
        if constexpr (left(j) + left(j + 1) > 0) sum += pair(left(j), left(j + 1)) * l;
        if constexpr (right(j) + right(j + 1) > 0) sum += pair(right(j), right(j + 1)) * r;
        return sum >> Shift;
    }
};

// A pair of target pixels put where they go: copied, or over what is there at alpha (of 255).
void put(unsigned char* at, Lanes s, std::uint16_t alpha, bool copy) {
    if (!copy) {
        if (alpha < 255) s = multiply(s, Lanes{} + alpha);
        const Lanes coverage = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7);
        s += multiply(load2(at), 255 - coverage);
    }
    store2(at, s);
}

template <int Factor>
void enlarge(const unsigned char* reduced, int reducedWidth, int reducedHeight, int reducedStride,
             unsigned char* target, int targetStride, int x, int y, const PixelBox& area, std::uint16_t alpha,
             bool copy) {
    using W = Weights<Factor>;
    // The reduced columns the area's pixels mix, with one more on each side.
    const int first = floorDiv(area.x - x, Factor) - 1;
    const int last = floorDiv(area.x + area.width - 1 - x, Factor) + 1;
    // Columns whose target pixels all lie inside the area go straight into the target.
    const int areaEnd = area.x + area.width;
    const int wholeFirst = floorDiv(area.x - x + Factor - 1, Factor);
    const int wholeLast = floorDiv(areaEnd - x, Factor) - 1;
    // A row of reduced pixels mixed down the column, each twice over (both halves of its lanes),
    // as the mix along the row makes a pair of target pixels from one reduced pixel.
    std::vector<Lanes> mixed(static_cast<size_t>(last - first + 1));
    // The columns of those inside the reduced image; an area wholly beyond one of its edges mixes
    // that edge column alone.
    const int inFirst = std::max(first, 0), inLast = std::min(last, reducedWidth - 1);
    const int edge = last < 0 ? 0 : reducedWidth - 1;
    for (int row = area.y; row < area.y + area.height; ++row) {
        const int i = floorDiv(row - y, Factor);
        const int k = W::k(row - y - i * Factor);
        const int top = std::clamp(k < 0 ? i - 1 : i, 0, reducedHeight - 1);
        const int bottom = std::clamp(k < 0 ? i : i + 1, 0, reducedHeight - 1);
        const auto wTop = static_cast<std::uint16_t>(k < 0 ? -k : W::Whole - k);
        const auto wBottom = static_cast<std::uint16_t>(W::Whole - wTop);
        const unsigned char* above = reduced + static_cast<size_t>(top) * reducedStride;
        const unsigned char* below = reduced + static_cast<size_t>(bottom) * reducedStride;
        auto mixOne = [&](int column) -> Lanes {
            const PixelLanes m = load1(above + column * 4) * wTop + load1(below + column * 4) * wBottom;
            return __builtin_shufflevector(m, m, 0, 1, 2, 3, 0, 1, 2, 3);
        };
        int column = first;
        if (inFirst > inLast) {
            std::fill(mixed.begin(), mixed.end(), mixOne(edge));
        } else {
            // The columns inside the reduced image two at a time, the last alone when odd; those
            // past its edges are its edge columns.
            for (column = inFirst; column + 1 <= inLast; column += 2) {
                const Lanes m = load2(above + column * 4) * wTop + load2(below + column * 4) * wBottom;
                mixed[static_cast<size_t>(column - first)] =
                    __builtin_shufflevector(m, m, 0, 1, 2, 3, 0, 1, 2, 3);
                mixed[static_cast<size_t>(column + 1 - first)] =
                    __builtin_shufflevector(m, m, 4, 5, 6, 7, 4, 5, 6, 7);
            }
            if (column == inLast) mixed[static_cast<size_t>(column - first)] = mixOne(column);
            for (column = first; column < inFirst; ++column)
                mixed[static_cast<size_t>(column - first)] = mixed[static_cast<size_t>(inFirst - first)];
            for (column = inLast + 1; column <= last; ++column)
                mixed[static_cast<size_t>(column - first)] = mixed[static_cast<size_t>(inLast - first)];
        }

        unsigned char* line = target + static_cast<size_t>(row) * targetStride;
        auto pairs = [&]<int... P>(std::integer_sequence<int, P...>, int c, auto&& each) {
            const Lanes* m = &mixed[static_cast<size_t>(c - first)];
            (each(P, W::template mix<P>(m[-1], m[0], m[1])), ...);
        };
        constexpr auto Pairs = std::make_integer_sequence<int, Factor / 2>{};
        for (column = std::max(first + 1, wholeFirst); column <= std::min(last - 1, wholeLast); ++column) {
            unsigned char* out = line + static_cast<size_t>(x + column * Factor) * 4;
            pairs(Pairs, column, [&](int p, Lanes s) { put(out + 8 * p, s, alpha, copy); });
        }
        // At the area's two ends, pair by pair, reading and writing only the pixels inside.
        for (column = first + 1; column < last; ++column) {
            if (column >= wholeFirst && column <= wholeLast) continue;
            pairs(Pairs, column, [&](int p, Lanes s) {
                const int px = x + column * Factor + 2 * p;
                unsigned char pair[8] = {};
                for (int n = 0; n < 2; ++n)
                    if (px + n >= area.x && px + n < areaEnd)
                        std::memcpy(pair + 4 * n, line + static_cast<size_t>(px + n) * 4, 4);
                put(pair, s, alpha, copy);
                for (int n = 0; n < 2; ++n)
                    if (px + n >= area.x && px + n < areaEnd)
                        std::memcpy(line + static_cast<size_t>(px + n) * 4, pair + 4 * n, 4);
            });
        }
    }
}

// Any factor up to 4, blocks partly past the source's edges too.
void reduceAnyBoxes(cairo_surface_t* source, int x0, int y0, int reduction, cairo_surface_t* into) {
    const int sw = cairo_image_surface_get_width(source), sh = cairo_image_surface_get_height(source);
    const int sstride = cairo_image_surface_get_stride(source);
    const unsigned char* sdata = cairo_image_surface_get_data(source);
    const int w = cairo_image_surface_get_width(into), h = cairo_image_surface_get_height(into);
    const int stride = cairo_image_surface_get_stride(into);
    unsigned char* data = cairo_image_surface_get_data(into);
    const std::uint32_t count = static_cast<std::uint32_t>(reduction * reduction);
    std::vector<int> columns(static_cast<size_t>(w) * reduction);
    for (int x = 0; x < w * reduction; ++x)
        columns[static_cast<size_t>(x)] = std::clamp(x0 + x, 0, sw - 1);
    // A pixel's four channels summed two at a time, each in a 16-bit lane of its own: at most 16
    // pixels of 255 a lane, so no lane carries into the next.
    constexpr std::uint32_t TwoChannels = 0x00ff00ffu;
    const bool inside = x0 >= 0 && x0 + w * reduction <= sw;
    std::vector<std::uint32_t> even(static_cast<size_t>(w)), odd(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        std::fill(even.begin(), even.end(), 0);
        std::fill(odd.begin(), odd.end(), 0);
        for (int k = 0; k < reduction; ++k) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                sdata + static_cast<size_t>(std::clamp(y0 + y * reduction + k, 0, sh - 1)) * sstride);
            if (inside) {
                // Whole blocks side by side, read in order.
                const std::uint32_t* px = row + x0;
                for (int x = 0; x < w; ++x) {
                    std::uint32_t e = 0, o = 0;
                    for (int j = 0; j < reduction; ++j, ++px) {
                        e += *px & TwoChannels;
                        o += (*px >> 8) & TwoChannels;
                    }
                    even[static_cast<size_t>(x)] += e;
                    odd[static_cast<size_t>(x)] += o;
                }
                continue;
            }
            const int* column = columns.data();
            for (int x = 0; x < w; ++x) {
                std::uint32_t e = 0, o = 0;
                for (int j = 0; j < reduction; ++j) {
                    const std::uint32_t px = row[*column++];
                    e += px & TwoChannels;
                    o += (px >> 8) & TwoChannels;
                }
                even[static_cast<size_t>(x)] += e;
                odd[static_cast<size_t>(x)] += o;
            }
        }
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        const std::uint32_t half = count / 2;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t e = even[static_cast<size_t>(x)], o = odd[static_cast<size_t>(x)];
            const std::uint32_t c0 = ((e & 0xffffu) + half) / count, c2 = ((e >> 16) + half) / count;
            const std::uint32_t c1 = ((o & 0xffffu) + half) / count, c3 = ((o >> 16) + half) / count;
            out[x] = c0 | c1 << 8 | c2 << 16 | c3 << 24;
        }
    }
}

// Factor 2 or 4 with every block's columns inside the source: a row of blocks is read in order,
// two pixels' channels a vector.
template <int Factor> void reduceInside(cairo_surface_t* source, int x0, int y0, cairo_surface_t* into) {
    const int sh = cairo_image_surface_get_height(source);
    const int sstride = cairo_image_surface_get_stride(source);
    const unsigned char* sdata = cairo_image_surface_get_data(source);
    const int w = cairo_image_surface_get_width(into), h = cairo_image_surface_get_height(into);
    const int stride = cairo_image_surface_get_stride(into);
    unsigned char* data = cairo_image_surface_get_data(into);
    constexpr int Shift = Factor == 2 ? 2 : 4; // log2(Factor x Factor)
    for (int y = 0; y < h; ++y) {
        const unsigned char* rows[Factor];
        for (int k = 0; k < Factor; ++k)
            rows[k] = sdata + static_cast<size_t>(std::clamp(y0 + y * Factor + k, 0, sh - 1)) * sstride +
                      static_cast<size_t>(x0) * 4;
        unsigned char* out = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            Lanes sum{};
            for (int k = 0; k < Factor; ++k)
                for (int j = 0; j < Factor; j += 2)
                    sum += load2(rows[k] + static_cast<size_t>(x * Factor + j) * 4);
            sum += __builtin_shufflevector(sum, sum, 4, 5, 6, 7, 0, 1, 2, 3);
            sum = (sum + static_cast<std::uint16_t>(1 << (Shift - 1))) >> Shift;
            const PixelBytes mean =
                __builtin_convertvector(__builtin_shufflevector(sum, sum, 0, 1, 2, 3), PixelBytes);
            std::memcpy(out + static_cast<size_t>(x) * 4, &mean, 4);
        }
    }
}

bool isImage(cairo_surface_t* surface) {
    return cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

} // namespace

bool reduceBoxes(cairo_surface_t* source, int x, int y, int factor, cairo_surface_t* into) {
    if (factor < 1 || factor > 4 || !isImage(source) || !isImage(into)) return false;
    cairo_surface_flush(source);
    cairo_surface_flush(into);
    if (!cairo_image_surface_get_data(source) || !cairo_image_surface_get_data(into)) return false;
    const int sourceWidth = cairo_image_surface_get_width(source);
    if (sourceWidth <= 0 || cairo_image_surface_get_height(source) <= 0) {
        // No pixel to stand in for those beyond the edges: what a pad of nothing gives, none.
        const int stride = cairo_image_surface_get_stride(into);
        unsigned char* data = cairo_image_surface_get_data(into);
        for (int row = 0; row < cairo_image_surface_get_height(into); ++row)
            std::memset(data + static_cast<size_t>(row) * stride, 0,
                        static_cast<size_t>(cairo_image_surface_get_width(into)) * 4);
        cairo_surface_mark_dirty(into);
        return true;
    }
    const bool inside = x >= 0 && x + cairo_image_surface_get_width(into) * factor <= sourceWidth;
    if (inside && factor == 4)
        reduceInside<4>(source, x, y, into);
    else if (inside && factor == 2)
        reduceInside<2>(source, x, y, into);
    else
        reduceAnyBoxes(source, x, y, factor, into);
    cairo_surface_mark_dirty(into);
    return true;
}

bool paintEnlarged(cairo_surface_t* reduced, int factor, cairo_surface_t* target, int x, int y,
                   const PixelBox& area, double alpha, bool copy) {
    if ((factor != 2 && factor != 4) || !isImage(reduced) || !isImage(target)) return false;
    const int reducedWidth = cairo_image_surface_get_width(reduced);
    const int reducedHeight = cairo_image_surface_get_height(reduced);
    PixelBox inside = area;
    inside.x = std::max(area.x, 0);
    inside.y = std::max(area.y, 0);
    inside.width = std::min(area.x + area.width, cairo_image_surface_get_width(target)) - inside.x;
    inside.height = std::min(area.y + area.height, cairo_image_surface_get_height(target)) - inside.y;
    // The mask Cairo makes of a paint's alpha: the colour's 16 bits, of which compositing takes 8.
    const auto mask = static_cast<std::uint16_t>(
        static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 1.0) * 65535.0 + 0.5) >> 8);
    if (reducedWidth <= 0 || reducedHeight <= 0 || inside.width <= 0 || inside.height <= 0 ||
        (!copy && mask == 0))
        return true;
    cairo_surface_flush(reduced);
    cairo_surface_flush(target);
    const unsigned char* from = cairo_image_surface_get_data(reduced);
    unsigned char* to = cairo_image_surface_get_data(target);
    if (!from || !to) return false;
    const int fromStride = cairo_image_surface_get_stride(reduced);
    const int toStride = cairo_image_surface_get_stride(target);
    if (factor == 2)
        enlarge<2>(from, reducedWidth, reducedHeight, fromStride, to, toStride, x, y, inside, mask, copy);
    else
        enlarge<4>(from, reducedWidth, reducedHeight, fromStride, to, toStride, x, y, inside, mask, copy);
    cairo_surface_mark_dirty_rectangle(target, inside.x, inside.y, inside.width, inside.height);
    return true;
}

} // namespace gfx
