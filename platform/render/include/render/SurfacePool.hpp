#pragma once
// Pixels for the renderer's passing and kept surfaces (a layer's group, a kept raster, a blur's
// backdrop), used again instead of asked of the system each time. A fresh surface the size of a
// tablet window at scale 2 is 12 MiB whose every page faults on its first touch, which costs many
// times what drawing into it does; a surface whose pixels come back here keeps its pages.
//
// A surface taken here gives its pixels back when its last reference goes. Idle pixels are bounded
// in bytes, and once no surface has been taken for one to two IdleSeconds all but the last rest's
// worth of them go back to the system: a window at rest that held none faulted the pages of the
// next motion's first frames in anew (a popup's close redraws the screen under it, 30 ms of faults
// at a tablet's size). Idle pixels of whole huge pages are one store, cut to the size asked where
// no idle block fits it and joined again as the parts come back: a motion's first frame takes
// surfaces of many sizes (strips, a panel, its shadow, the window), which blocks kept whole at a
// window's size would not hold. Main thread only, like the renderer.

#include "gfx/Cairo.hpp"
#include "platform/LargeBlocks.hpp"
#include "platform/RunLoop.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace render {

class SurfacePool {
public:
    // Four blocks of a tablet window at scale 2 (platform::allocatePixelBlock), of which a popup's
    // motion uses as many: fewer are made afresh in every frame of it.
    static constexpr std::size_t MaxIdleBytes = 64u << 20;
    // Smaller surfaces come from the system: its heap serves them without fresh pages.
    static constexpr std::size_t MinPooledBytes = 64u << 10;
    // Idle huge pages are cut for surfaces of at least this size, half a huge page: a smaller one
    // would pin more than it holds.
    static constexpr std::size_t MinCutBytes = 1u << 20;
    static constexpr double IdleSeconds = 1;
    // What stays at rest: the surfaces of a motion's first frame, RestWindows of the window's size
    // (as prepared), and RestIdleBytes at least (a tablet window's few at scale 1). A drawer's
    // first frame at scale 2 takes some 60 MB of surfaces, which faulted in afresh cost it 90 ms.
    static constexpr std::size_t RestIdleBytes = 16u << 20;
    static constexpr std::size_t RestWindows = 5;

    static SurfacePool& shared();

    // Transparent, or left as the last user left it for one whose every pixel is about to be
    // written (clearing a window-sized surface costs as much as a copy into it).
    enum class Contents { Transparent, Overwritten };
    // An ARGB32 surface of width x height pixels (a surface in an error state when it cannot be
    // made).
    gfx::CairoSurface take(int width, int height, Contents contents = Contents::Transparent);

    // A window of width x height device pixels shows: a moment later, pixels are made ready for
    // it, their pages faulted in on a thread at lowered priority: for a window of huge pages, a
    // store of what a rest keeps (restBytes()), which a rest makes whole again after a motion;
    // else blocks of its size, as many as a popup's motion takes at once (PreparedSurfaces) within
    // what a rest keeps (one at least).
    // Faulting them in was most of what the first motion's first frames cost (the first popup at
    // scale 2 took 0.17 s to move), and a rest keeps them after any motion anyway. Once a size.
    void prepare(int width, int height);
    static constexpr double PrepareDelaySeconds = 0.5;
    static constexpr std::size_t PreparedSurfaces = 4;

    std::size_t idleBytes() const { return idleBytes_; }
    // What a rest keeps, for the window last prepared for.
    std::size_t restBytes() const { return restBytes_; }
    // Gives idle pixels back to the system until at most keepBytes of them are left, the last
    // given back kept.
    void trim(std::size_t keepBytes = 0);

private:
    static void giveBack(void* pixels);
    void keep(platform::PixelBlock pixels);
    void armTrim();
    void trimIfIdle();
    void prepareNow(std::size_t bytes);

    std::vector<platform::PixelBlock> idle_;
    std::size_t idleBytes_ = 0;
    bool taken_ = false; // a surface was taken since the trim timer last fired
    platform::TimerHandle trimTimer_;
    const platform::RunLoop* trimLoop_ = nullptr; // a test may have swapped the loop since
    std::size_t prepared_ = 0;                    // the size last prepared for, in bytes
    std::size_t restBytes_ = RestIdleBytes;
    std::weak_ptr<void> preparing_; // pages being faulted in, on their way here
    platform::TimerHandle prepareTimer_;
};

} // namespace render
