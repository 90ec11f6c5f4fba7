#include "gfx/Resample.hpp"

#include "PixelLanes.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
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
// it mixes that pixel with its left neighbour when k < 0 (the first half of them), its right one
// when k > 0. A reduced pixel's factor target pixels on a row go in vectors of as many as the
// machine's vectors hold, four lanes each (two pixels a vector at the baseline, four with wider
// ones): the work is a few vector operations a reduced pixel.
// Every function below that takes or gives a vector wider than the default machine's is inlined
// into the one that dispatches, so none crosses a call, whose passing would differ between them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <int Pixels> struct GroupVectors;
template <> struct GroupVectors<2> {
    using Group = Lanes;
    using GroupBytes = Bytes;
    using Halves = std::uint8_t __attribute__((vector_size(16)));
    using Pixels = std::uint64_t __attribute__((vector_size(16)));
};
template <> struct GroupVectors<4> {
    using Group = std::uint16_t __attribute__((vector_size(32)));
    using GroupBytes = std::uint8_t __attribute__((vector_size(16)));
    using Halves = std::uint8_t __attribute__((vector_size(32)));
    using Pixels = std::uint64_t __attribute__((vector_size(32)));
};

enum class Put { Copy, Over, OverAtAlpha };

template <int Factor, int Widest> struct Enlargement {
    static constexpr int Per = std::min(Factor, Widest); // target pixels a vector
    static constexpr int Count = 4 * Per;                // its lanes
    using Group = typename GroupVectors<Per>::Group;
    using GroupBytes = typename GroupVectors<Per>::GroupBytes;
    static constexpr int Whole = 2 * Factor; // the weights of one direction sum to this
    static constexpr int Shift = std::countr_zero(static_cast<unsigned>(Whole * Whole));
    static constexpr int side(int j) {
        const int k = 2 * j + 1 - Factor;
        return k < 0 ? -k : k;
    }
    static constexpr auto Each = std::make_index_sequence<Count>{};
    static constexpr auto Pixel = std::make_index_sequence<Per>{};
    static constexpr auto Vectors = std::make_integer_sequence<int, Factor / Per>{};

    // Vector V of the target pixels of reduced pixel m[0], mixed along the row with m[-1] and m[1],
    // its neighbours (each lane Whole times a channel, mixed down the column), rounded down to
    // channels. A mixed pixel's lanes are spread as one 64-bit lane, which the machine copies across
    // a vector in one step.
    template <int V, std::size_t... I, std::size_t... J>
    [[gnu::always_inline]] static void mix(Group& into, const PixelLanes* m, std::index_sequence<I...>,
                                           std::index_sequence<J...>) {
        constexpr Group Side{static_cast<std::uint16_t>(side(V * Per + int(I) / 4))...};
        constexpr Group Own = Whole - Side;
        using Pixels = typename GroupVectors<Per>::Pixels;
        std::uint64_t l, o, r;
        std::memcpy(&l, m - 1, sizeof l);
        std::memcpy(&o, m, sizeof o);
        std::memcpy(&r, m + 1, sizeof r);
        const Pixels own{((void)J, o)...}, sides{(V * Per + int(J) < Factor / 2 ? l : r)...};
        into =
            ((Group)own * Own + (Group)sides * Side + static_cast<std::uint16_t>(Whole * Whole / 2)) >> Shift;
    }

    // Target pixels put where they go: copied, or over what is there at alpha (of 255, in each
    // lane). How is the caller's constant, so that each way has a loop of its own with no branch.
    template <Put How, std::size_t... I>
    [[gnu::always_inline]] static void put(unsigned char* at, const Group& mixed, const Group& alpha,
                                           std::index_sequence<I...>) {
        Group s = mixed;
        if constexpr (How != Put::Copy) {
            if constexpr (How == Put::OverAtAlpha) multiply(s, alpha);
            const Group coverage = __builtin_shufflevector(s, s, (I | 3)...);
            GroupBytes bytes;
            std::memcpy(&bytes, at, sizeof bytes);
            Group under = __builtin_convertvector(bytes, Group);
            multiply(under, 255 - coverage);
            s += under;
        }
        // Each lane's low byte, its channel: a conversion packs two pixels' lanes in one step; four
        // it makes byte by byte, where a shuffle of the bytes takes two.
        if constexpr (Per == 2) {
            store2(at, s);
        } else {
            const auto halves = (typename GroupVectors<Per>::Halves)s;
            const GroupBytes bytes = __builtin_shufflevector(halves, halves, (2 * I)...);
            std::memcpy(at, &bytes, sizeof bytes);
        }
    }

    template <Put How>
    [[gnu::always_inline]] static void run(const unsigned char* reduced, int reducedWidth, int reducedHeight,
                                           int reducedStride, unsigned char* target, int targetStride, int x,
                                           int y, const PixelBox& area, std::uint16_t alpha) {
        const Group alphaLanes = Group{} + alpha;
        // The reduced columns the area's pixels mix, with one more on each side.
        const int first = floorDiv(area.x - x, Factor) - 1;
        const int last = floorDiv(area.x + area.width - 1 - x, Factor) + 1;
        // Columns whose target pixels all lie inside the area go straight into the target.
        const int areaEnd = area.x + area.width;
        const int wholeFirst = std::max(first + 1, floorDiv(area.x - x + Factor - 1, Factor));
        const int wholeLast = std::min(last - 1, floorDiv(areaEnd - x, Factor) - 1);
        // A row of reduced pixels mixed down the column.
        std::vector<PixelLanes> mixed(static_cast<size_t>(last - first + 1));
        // The columns of those inside the reduced image; an area wholly beyond one of its edges
        // mixes that edge column alone.
        const int inFirst = std::max(first, 0), inLast = std::min(last, reducedWidth - 1);
        const int edge = last < 0 ? 0 : reducedWidth - 1;
        for (int row = area.y; row < area.y + area.height; ++row) {
            const int i = floorDiv(row - y, Factor);
            const int k = 2 * (row - y - i * Factor) + 1 - Factor;
            const int top = std::clamp(k < 0 ? i - 1 : i, 0, reducedHeight - 1);
            const int bottom = std::clamp(k < 0 ? i : i + 1, 0, reducedHeight - 1);
            const auto wTop = static_cast<std::uint16_t>(k < 0 ? -k : Whole - k);
            const auto wBottom = static_cast<std::uint16_t>(Whole - wTop);
            const unsigned char* above = reduced + static_cast<size_t>(top) * reducedStride;
            const unsigned char* below = reduced + static_cast<size_t>(bottom) * reducedStride;
            PixelLanes* m = mixed.data() - first; // m[column]
            if (inFirst > inLast) {
                std::fill(mixed.begin(), mixed.end(),
                          load1(above + edge * 4) * wTop + load1(below + edge * 4) * wBottom);
            } else {
                // Four columns a vector, those left one at a time; those past the reduced image's
                // edges are its edge columns.
                using Four = GroupVectors<4>;
                int column = inFirst;
                for (; column + 3 <= inLast; column += 4) {
                    Four::GroupBytes a, b;
                    std::memcpy(&a, above + column * 4, sizeof a);
                    std::memcpy(&b, below + column * 4, sizeof b);
                    const Four::Group sum = __builtin_convertvector(a, Four::Group) * wTop +
                                            __builtin_convertvector(b, Four::Group) * wBottom;
                    std::memcpy(&m[column], &sum, sizeof sum);
                }
                for (; column <= inLast; ++column)
                    m[column] = load1(above + column * 4) * wTop + load1(below + column * 4) * wBottom;
                for (column = first; column < inFirst; ++column)
                    m[column] = m[inFirst];
                for (column = inLast + 1; column <= last; ++column)
                    m[column] = m[inLast];
            }

            unsigned char* line = target + static_cast<size_t>(row) * targetStride;
            auto each = [&]<int... V>(std::integer_sequence<int, V...>, const PixelLanes* mc,
                                      unsigned char* out) __attribute__((always_inline)) {
                Group s;
                ((mix<V>(s, mc, Each, Pixel), put<How>(out + V * Per * 4, s, alphaLanes, Each)), ...);
            };
            for (int column = wholeFirst; column <= wholeLast; ++column)
                each(Vectors, m + column, line + static_cast<size_t>(x + column * Factor) * 4);
            // At the area's two ends, reading and writing only the pixels inside.
            for (int column = first + 1; column < last; ++column) {
                if (column >= wholeFirst && column <= wholeLast) continue;
                const int px = x + column * Factor;
                const int from = std::max(px, area.x), to = std::min(px + Factor, areaEnd);
                if (from >= to) continue;
                unsigned char pixels[4 * Factor] = {};
                const size_t inside = static_cast<size_t>(to - from) * 4;
                std::memcpy(pixels + (from - px) * 4, line + static_cast<size_t>(from) * 4, inside);
                each(Vectors, m + column, pixels);
                std::memcpy(line + static_cast<size_t>(from) * 4, pixels + (from - px) * 4, inside);
            }
        }
    }
};

template <int Factor, int Widest>
[[gnu::always_inline]] inline void enlargeBy(const unsigned char* reduced, int reducedWidth,
                                             int reducedHeight, int reducedStride, unsigned char* target,
                                             int targetStride, int x, int y, const PixelBox& area,
                                             std::uint16_t alpha, bool copy) {
    using E = Enlargement<Factor, Widest>;
    if (copy)
        E::template run<Put::Copy>(reduced, reducedWidth, reducedHeight, reducedStride, target, targetStride,
                                   x, y, area, alpha);
    else if (alpha == 255)
        E::template run<Put::Over>(reduced, reducedWidth, reducedHeight, reducedStride, target, targetStride,
                                   x, y, area, alpha);
    else
        E::template run<Put::OverAtAlpha>(reduced, reducedWidth, reducedHeight, reducedStride, target,
                                          targetStride, x, y, area, alpha);
}

template <int Widest>
[[gnu::always_inline]] inline void enlarge(int factor, const unsigned char* reduced, int reducedWidth,
                                           int reducedHeight, int reducedStride, unsigned char* target,
                                           int targetStride, int x, int y, const PixelBox& area,
                                           std::uint16_t alpha, bool copy) {
    if (factor == 2)
        enlargeBy<2, Widest>(reduced, reducedWidth, reducedHeight, reducedStride, target, targetStride, x, y,
                             area, alpha, copy);
    else if (factor == 4)
        enlargeBy<4, Widest>(reduced, reducedWidth, reducedHeight, reducedStride, target, targetStride, x, y,
                             area, alpha, copy);
    else
        enlargeBy<8, Widest>(reduced, reducedWidth, reducedHeight, reducedStride, target, targetStride, x, y,
                             area, alpha, copy);
}

void enlargeByBaseline(int factor, const unsigned char* reduced, int reducedWidth, int reducedHeight,
                       int reducedStride, unsigned char* target, int targetStride, int x, int y,
                       const PixelBox& area, std::uint16_t alpha, bool copy) {
    enlarge<2>(factor, reduced, reducedWidth, reducedHeight, reducedStride, target, targetStride, x, y, area,
               alpha, copy);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void enlargeByWidest(int factor, const unsigned char* reduced, int reducedWidth,
                                             int reducedHeight, int reducedStride, unsigned char* target,
                                             int targetStride, int x, int y, const PixelBox& area,
                                             std::uint16_t alpha, bool copy) {
    enlarge<4>(factor, reduced, reducedWidth, reducedHeight, reducedStride, target, targetStride, x, y, area,
               alpha, copy);
}
#else
constexpr auto* enlargeByWidest = &enlargeByBaseline;
#endif
#pragma GCC diagnostic pop

// Any factor up to 8, blocks partly past the source's edges too.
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
    // A pixel's four channels summed two at a time, each in a 16-bit lane of its own: at most 64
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

// Factor 2, 4 or 8 with every block's columns inside the source: a row of blocks is read in order,
// two pixels' channels a vector.
template <int Factor> void reduceInside(cairo_surface_t* source, int x0, int y0, cairo_surface_t* into) {
    const int sh = cairo_image_surface_get_height(source);
    const int sstride = cairo_image_surface_get_stride(source);
    const unsigned char* sdata = cairo_image_surface_get_data(source);
    const int w = cairo_image_surface_get_width(into), h = cairo_image_surface_get_height(into);
    const int stride = cairo_image_surface_get_stride(into);
    unsigned char* data = cairo_image_surface_get_data(into);
    constexpr int Shift = std::countr_zero(static_cast<unsigned>(Factor * Factor));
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

std::atomic<bool> baselineOnly{false};

// The machine's widest vectors the kernels were compiled for, unless told to keep to the baseline.
bool widest() {
#if defined(__x86_64__) || defined(__i386__)
    return !baselineOnly.load(std::memory_order_relaxed) && __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool isImage(cairo_surface_t* surface) {
    return cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
           cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
}

} // namespace

void useVectors(Vectors vectors) {
    baselineOnly.store(vectors == Vectors::Baseline, std::memory_order_relaxed);
}

bool reduceBoxes(cairo_surface_t* source, int x, int y, int factor, cairo_surface_t* into) {
    if (factor < 1 || (factor > 4 && factor != 8) || !isImage(source) || !isImage(into)) return false;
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
    else if (inside && factor == 8)
        reduceInside<8>(source, x, y, into);
    else if (inside && factor == 2)
        reduceInside<2>(source, x, y, into);
    else
        reduceAnyBoxes(source, x, y, factor, into);
    cairo_surface_mark_dirty(into);
    return true;
}

bool paintEnlarged(cairo_surface_t* reduced, int factor, cairo_surface_t* target, int x, int y,
                   const PixelBox& area, double alpha, bool copy) {
    if ((factor != 2 && factor != 4 && factor != 8) || !isImage(reduced) || !isImage(target)) return false;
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
    (widest() ? enlargeByWidest : enlargeByBaseline)(factor, from, reducedWidth, reducedHeight, fromStride,
                                                     to, toStride, x, y, inside, mask, copy);
    cairo_surface_mark_dirty_rectangle(target, inside.x, inside.y, inside.width, inside.height);
    return true;
}

} // namespace gfx
