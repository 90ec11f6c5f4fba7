#pragma once
// Owning handles for Cairo objects: each holds one reference and drops it when it goes out of scope,
// so that no early return leaks a surface or a context. A handle converts to the raw pointer, which
// keeps calls into Cairo reading as they do in its own documentation.
//
// Thread rules: a handle is used by one thread at a time, like the object it holds.

#include <cairo.h>
#include <utility>

namespace gfx {

template <typename T, void (*Destroy)(T*)> class CairoHandle {
public:
    CairoHandle() = default;
    // Takes over the reference the caller holds (what every cairo_*_create returns).
    explicit CairoHandle(T* adopted) noexcept
        : handle_(adopted) {}
    ~CairoHandle() { reset(); }
    CairoHandle(const CairoHandle&) = delete;
    CairoHandle& operator=(const CairoHandle&) = delete;
    CairoHandle(CairoHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, nullptr)) {}
    CairoHandle& operator=(CairoHandle&& other) noexcept {
        if (this != &other) reset(std::exchange(other.handle_, nullptr));
        return *this;
    }

    T* get() const noexcept { return handle_; }
    operator T*() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }
    // Gives the reference back to the caller.
    [[nodiscard]] T* release() noexcept { return std::exchange(handle_, nullptr); }
    void reset(T* adopted = nullptr) noexcept {
        if (handle_) Destroy(handle_);
        handle_ = adopted;
    }

private:
    T* handle_ = nullptr;
};

using CairoSurface = CairoHandle<cairo_surface_t, cairo_surface_destroy>;
using CairoPattern = CairoHandle<cairo_pattern_t, cairo_pattern_destroy>;
using CairoFontOptions = CairoHandle<cairo_font_options_t, cairo_font_options_destroy>;

// A drawing context on a surface (the context keeps its own reference to the surface).
class CairoContext : public CairoHandle<cairo_t, cairo_destroy> {
public:
    explicit CairoContext(cairo_surface_t* target)
        : CairoHandle(cairo_create(target)) {}
};

} // namespace gfx
