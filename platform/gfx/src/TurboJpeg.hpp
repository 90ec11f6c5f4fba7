#pragma once
// TurboJPEG's handle owned, and the pixel order that matches Cairo's ARGB32 words.

#include <cstdint>
#include <turbojpeg.h>

namespace gfx {

class TurboHandle {
public:
    explicit TurboHandle(tjhandle adopted)
        : handle(adopted) {}
    ~TurboHandle() {
        if (handle) tjDestroy(handle);
    }
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;

    tjhandle handle;
};

// Cairo's ARGB32 is a native-endian 32-bit word; the byte order TurboJPEG should use for it.
inline int nativeArgbFormat() {
    const std::uint32_t probe = 1;
    return *reinterpret_cast<const std::uint8_t*>(&probe) == 1 ? TJPF_BGRA : TJPF_ARGB;
}

} // namespace gfx
