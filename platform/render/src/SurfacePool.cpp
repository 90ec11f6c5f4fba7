#include "render/SurfacePool.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace render {

namespace {

const cairo_user_data_key_t PixelsKey{};

// The screen's frames come first on a busy processor.
constexpr int PreparingNiceness = 10;
constexpr std::size_t PageBytes = 4096;

// The bytes of a surface of width x height pixels that the pool serves, or 0 for one it leaves to
// the system (too small, or no surface at all).
std::size_t pooledBytes(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (width <= 0 || height <= 0 || stride <= 0) return 0;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    return bytes < SurfacePool::MinPooledBytes ? 0 : bytes;
}

// Whether idle pixels hold a surface of need bytes without pinning far more than it needs.
bool holds(const platform::PixelBlock& pixels, std::size_t need) {
    return pixels.bytes >= need && pixels.bytes <= 2 * need;
}

// Blocks on their way to the pool: a loop that ends first (a test's, or at exit) drops the task
// that brings them, and they go back to the system.
struct ReadyBlocks {
    explicit ReadyBlocks(std::vector<platform::PixelBlock> ready)
        : blocks(std::move(ready)) {}
    ReadyBlocks(const ReadyBlocks&) = delete;
    ReadyBlocks& operator=(const ReadyBlocks&) = delete;
    ~ReadyBlocks() {
        for (const platform::PixelBlock& pixels : blocks)
            platform::freePixelBlock(pixels);
    }
    std::vector<platform::PixelBlock> blocks;
};

// Writes a byte of every page, so that each is backed by memory of its own (a read would map the
// shared zero page). The blocks read as zero, as fresh pixels must.
void faultIn(const std::vector<platform::PixelBlock>& blocks) {
    for (const platform::PixelBlock& block : blocks)
        for (std::size_t at = 0; at < block.bytes; at += PageBytes)
            *static_cast<volatile unsigned char*>(block.data + at) = 0;
}

} // namespace

SurfacePool& SurfacePool::shared() {
    // Never destroyed: a surface may give its pixels back after static destruction has begun.
    static SurfacePool* pool = new SurfacePool;
    return *pool;
}

gfx::CairoSurface SurfacePool::take(int width, int height, Contents contents) {
    const std::size_t need = pooledBytes(width, height);
    if (!need) return gfx::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    taken_ = true;
    armTrim();
    // The smallest idle pixels that hold the surface without pinning far more than it needs; else
    // a part cut from the smallest idle huge pages that hold it.
    auto best = idle_.end(), cut = idle_.end();
    for (auto it = idle_.begin(); it != idle_.end(); ++it) {
        if (holds(*it, need) && (best == idle_.end() || it->bytes < best->bytes)) best = it;
        if (need >= MinCutBytes && it->mapped && it->bytes >= need &&
            (cut == idle_.end() || it->bytes < cut->bytes))
            cut = it;
    }
    platform::PixelBlock pixels;
    if (best != idle_.end() || cut != idle_.end()) {
        if (best != idle_.end()) {
            pixels = *best;
            idle_.erase(best);
        } else {
            pixels = platform::cutPixelBlock(*cut, need);
            if (!cut->data) idle_.erase(cut);
        }
        idleBytes_ -= pixels.bytes;
        if (contents == Contents::Transparent) std::memset(pixels.data, 0, need);
    } else {
        // Fresh pages from the system read as zero.
        pixels = platform::allocatePixelBlock(need);
        if (!pixels.data) return gfx::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1));
    }
    gfx::CairoSurface surface(
        cairo_image_surface_create_for_data(pixels.data, CAIRO_FORMAT_ARGB32, width, height, stride));
    auto* owned = new platform::PixelBlock(pixels);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &PixelsKey, owned, &SurfacePool::giveBack) !=
            CAIRO_STATUS_SUCCESS) {
        platform::freePixelBlock(pixels);
        delete owned;
        return gfx::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, -1, -1));
    }
    return surface;
}

void SurfacePool::prepare(int width, int height) {
    const std::size_t need = pooledBytes(width, height);
    if (!need || need == prepared_) return;
    prepared_ = need;
    restBytes_ = std::clamp(RestWindows * need, RestIdleBytes, MaxIdleBytes);
    // After the window's first frames, which need the processor more.
    prepareTimer_ =
        platform::RunLoop::main().after(PrepareDelaySeconds, [need] { shared().prepareNow(need); });
}

void SurfacePool::prepareNow(std::size_t need) {
    std::vector<platform::PixelBlock> blocks;
    std::size_t ready = 0, count = 0;
    // Pages on their way hold the store up to the bound already.
    if (!preparing_.expired()) return;
    if (need >= platform::HugePixelBlockBytes) {
        // Huge pages: one store up to the rest's bound, which surfaces of every size are cut from;
        // not for less than half a window.
        for (const platform::PixelBlock& pixels : idle_)
            if (pixels.mapped) ready += pixels.bytes;
        if (ready + need / 2 <= restBytes_)
            if (platform::PixelBlock store = platform::allocatePixelStore(restBytes_ - ready); store.data)
                blocks.push_back(store);
    } else {
        for (const platform::PixelBlock& pixels : idle_)
            if (holds(pixels, need)) ready += pixels.bytes, ++count;
        while (ready < restBytes_ && count < PreparedSurfaces) {
            platform::PixelBlock pixels = platform::allocatePixelBlock(need);
            if (!pixels.data) break;
            if (ready > 0 && ready + pixels.bytes > restBytes_) {
                platform::freePixelBlock(pixels);
                break;
            }
            ready += pixels.bytes;
            ++count;
            blocks.push_back(pixels);
        }
    }
    if (blocks.empty()) return;
    auto onTheirWay = std::make_shared<ReadyBlocks>(std::move(blocks));
    preparing_ = onTheirWay;
    // A thread of its own, as its priority cannot be raised back for the shared pool's next task.
    std::thread([blocks = std::move(onTheirWay)] {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), PreparingNiceness);
        faultIn(blocks->blocks);
        platform::post([blocks] {
            for (const platform::PixelBlock& pixels : std::exchange(blocks->blocks, {}))
                shared().keep(pixels);
        });
    }).detach();
}

void SurfacePool::giveBack(void* data) {
    auto* pixels = static_cast<platform::PixelBlock*>(data);
    shared().keep(*pixels);
    delete pixels;
}

void SurfacePool::keep(platform::PixelBlock pixels) {
    if (idleBytes_ + pixels.bytes > MaxIdleBytes) {
        platform::freePixelBlock(pixels);
        return;
    }
    // No timer from here: pixels come back at exit too, when the loop may be gone. Those that come
    // back while drawing are looked after by the timer the drawing's takes keep armed.
    idleBytes_ += pixels.bytes;
    // A part cut from idle pages goes back into them: whole again, they hold a window's surface.
    // No two idle blocks adjoin, so the part joins one on either side at most; joined, they count
    // as given back last, which a trim keeps longest.
    for (auto it = idle_.begin(); it != idle_.end();) {
        if (!platform::joinPixelBlocks(pixels, *it)) {
            ++it;
            continue;
        }
        it = idle_.erase(it);
    }
    idle_.push_back(pixels);
}

void SurfacePool::trim(std::size_t keepBytes) {
    auto gone = idle_.begin();
    for (; gone != idle_.end() && idleBytes_ > keepBytes; ++gone) {
        // Huge pages give back what is too many of them and keep the rest.
        if (const std::size_t over = idleBytes_ - keepBytes; gone->mapped && gone->bytes > over) {
            const platform::PixelBlock cut = platform::cutPixelBlock(*gone, over);
            platform::freePixelBlock(cut);
            idleBytes_ -= cut.bytes;
            if (gone->data) break;
            continue;
        }
        platform::freePixelBlock(*gone);
        idleBytes_ -= gone->bytes;
    }
    idle_.erase(idle_.begin(), gone);
}

void SurfacePool::armTrim() {
    platform::RunLoop& loop = platform::RunLoop::main();
    if (trimTimer_.active() && trimLoop_ == &loop) return;
    trimLoop_ = &loop;
    trimTimer_ = loop.after(IdleSeconds, [] { shared().trimIfIdle(); });
}

void SurfacePool::trimIfIdle() {
    if (!taken_) {
        trim(restBytes_);
        // Surfaces kept since (rasters, the window's last picture) took huge pages from the store:
        // it is made whole again for the next motion's first frame.
        if (prepared_ >= platform::HugePixelBlockBytes) prepareNow(prepared_);
        return;
    }
    // Something still draws: look again a while later.
    taken_ = false;
    trimTimer_ = platform::RunLoop::main().after(IdleSeconds, [] { shared().trimIfIdle(); });
}

} // namespace render
