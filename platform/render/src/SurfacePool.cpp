#include "render/SurfacePool.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace render {

namespace {

const cairo_user_data_key_t PixelsKey{};

} // namespace

SurfacePool& SurfacePool::shared() {
    // Never destroyed: a surface may give its pixels back after static destruction has begun.
    static SurfacePool* pool = new SurfacePool;
    return *pool;
}

gfx::CairoSurface SurfacePool::take(int width, int height, Contents contents) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    if (width <= 0 || height <= 0 || stride <= 0)
        return gfx::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    const std::size_t need = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    if (need < MinPooledBytes)
        return gfx::CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    taken_ = true;
    armTrim();
    // The smallest idle pixels that hold the surface without pinning far more than it needs.
    auto best = idle_.end();
    for (auto it = idle_.begin(); it != idle_.end(); ++it)
        if (it->bytes >= need && it->bytes <= 2 * need && (best == idle_.end() || it->bytes < best->bytes))
            best = it;
    platform::PixelBlock pixels;
    if (best != idle_.end()) {
        pixels = *best;
        idle_.erase(best);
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
    idle_.push_back(pixels);
    idleBytes_ += pixels.bytes;
}

void SurfacePool::trim(std::size_t keepBytes) {
    auto gone = idle_.begin();
    for (; gone != idle_.end() && idleBytes_ > keepBytes; ++gone) {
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
        trim(RestIdleBytes);
        return;
    }
    // Something still draws: look again a while later.
    taken_ = false;
    trimTimer_ = platform::RunLoop::main().after(IdleSeconds, [] { shared().trimIfIdle(); });
}

} // namespace render
