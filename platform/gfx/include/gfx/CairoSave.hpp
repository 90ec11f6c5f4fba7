#pragma once
// Saves a context's drawing state (transform, clip, source, operator, ...) and restores it when it
// goes out of scope, so that a drawing routine returning early cannot leave its changes behind.
//
// Thread rules: used on the thread that draws into the context.

#include <cairo.h>

namespace gfx {

class CairoSave {
public:
    explicit CairoSave(cairo_t* cr)
        : cr_(cr) {
        cairo_save(cr_);
    }
    ~CairoSave() { cairo_restore(cr_); }
    CairoSave(const CairoSave&) = delete;
    CairoSave& operator=(const CairoSave&) = delete;

private:
    cairo_t* cr_;
};

} // namespace gfx
