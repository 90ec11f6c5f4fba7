#pragma once
// Pixels for the renderer's passing and kept surfaces (a layer's group, a kept raster, a blur's
// backdrop), used again instead of asked of the system each time. A fresh surface the size of a
// tablet window at scale 2 is 12 MiB whose every page faults on its first touch, which costs many
// times what drawing into it does; a surface whose pixels come back here keeps its pages.
//
// A surface taken here gives its pixels back when its last reference goes. Idle pixels are bounded
// in bytes and given back to the system once no surface has been taken for one to two IdleSeconds,
// so a window at rest holds none; a motion that follows the last within that time (a panel opened
// and closed again a moment later) finds them still there. Main thread only, like the renderer.

#include "gfx/Cairo.hpp"
#include "platform/LargeBlocks.hpp"
#include "platform/RunLoop.hpp"

#include <cstddef>
#include <vector>

namespace render {

class SurfacePool {
public:
    // Four blocks of a tablet window at scale 2 (platform::allocatePixelBlock), of which a popup's
    // motion uses as many: fewer are made afresh in every frame of it.
    static constexpr std::size_t MaxIdleBytes = 64u << 20;
    // Smaller surfaces come from the system: its heap serves them without fresh pages.
    static constexpr std::size_t MinPooledBytes = 64u << 10;
    static constexpr double IdleSeconds = 2;

    static SurfacePool& shared();

    // Transparent, or left as the last user left it for one whose every pixel is about to be
    // written (clearing a window-sized surface costs as much as a copy into it).
    enum class Contents { Transparent, Overwritten };
    // An ARGB32 surface of width x height pixels (a surface in an error state when it cannot be
    // made).
    gfx::CairoSurface take(int width, int height, Contents contents = Contents::Transparent);

    std::size_t idleBytes() const { return idleBytes_; }
    // Gives every idle pixel back to the system.
    void trim();

private:
    static void giveBack(void* pixels);
    void keep(platform::PixelBlock pixels);
    void armTrim();
    void trimIfIdle();

    std::vector<platform::PixelBlock> idle_;
    std::size_t idleBytes_ = 0;
    bool taken_ = false; // a surface was taken since the trim timer last fired
    platform::TimerHandle trimTimer_;
    const platform::RunLoop* trimLoop_ = nullptr; // a test may have swapped the loop since
};

} // namespace render
