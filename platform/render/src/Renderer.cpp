#include "render/Renderer.hpp"

#include "gfx/CairoSave.hpp"
#include "gfx/DevicePixels.hpp"
#include "gfx/Resample.hpp"
#include "platform/Log.hpp"
#include "render/RasterCache.hpp"
#include "render/ShadowCache.hpp"
#include "render/SurfacePool.hpp"
#include "ui/Animation.hpp"
#include "ui/BlurView.hpp"
#include "ui/Screen.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace render {

namespace {

using ui::Rect;
using ui::View;

void setColor(cairo_t* cr, const ui::Color& c, double alphaFactor = 1) {
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha * alphaFactor);
}

// A rectangle with the layer's rounded corners.
void roundedPath(cairo_t* cr, const Rect& r, double radius, unsigned corners) {
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0 || corners == 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    auto cornerRadius = [&](unsigned c) { return corners & c ? radius : 0.0; };
    double tl = cornerRadius(ui::CornerTopLeft), tr = cornerRadius(ui::CornerTopRight);
    double br = cornerRadius(ui::CornerBottomRight), bl = cornerRadius(ui::CornerBottomLeft);
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - tr, r.minY() + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - br, r.maxY() - br, br, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + bl, r.maxY() - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + tl, r.minY() + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Kept rasters larger than this many device pixels a side (a whole panel with a shadow at a large
// scale) are not worth their memory; such views are drawn directly.
constexpr double MaxRasterSide = 4096;

// The view as a blur view, or nullptr; most views hold none below them and are told at once.
const ui::BlurView* asBlur(const View& view) {
    return view.holdsBlur() ? dynamic_cast<const ui::BlurView*>(&view) : nullptr;
}

bool visible(const View& view) {
    return !view.isHidden() && view.presentation().alpha >= 0.01;
}

void paintView(cairo_t* cr, const View& view);
void rasteriseAhead(const View& view);
// How many more views may be rasterised ahead in this frame: none inside a raster being made.
int aheadLeft = 0;

// Where a subview can leave pixels, in its superview's bounds coordinates: its frame, widened by
// its shadow. A mask only takes pixels away.
Rect paintedArea(const View& sub) {
    const ui::Presentation p = sub.presentation();
    double spread = p.shadowSpread(sub.layer());
    // One point more for antialiased edges of transformed views.
    return p.frame().insetBy(-spread - 1, -spread - 1);
}

// Where a view and its subviews can leave pixels, in the view's bounds coordinates, its own shadow
// left out. A view that clips keeps to its bounds.
Rect paintedExtent(const View& view) {
    Rect extent = view.presentation().bounds;
    if (view.clipsToBounds()) return extent;
    for (const auto& sub : view.subviews()) {
        if (!visible(*sub)) continue;
        const ui::Presentation p = sub->presentation();
        double spread = p.shadowSpread(sub->layer()) + 1;
        if (!p.transform.isIdentity() || sub->subviews().empty()) {
            extent = extent.united(p.frame().insetBy(-spread, -spread));
            continue;
        }
        Rect inner = paintedExtent(*sub);
        Rect frame = p.frame();
        inner = inner.offsetBy(frame.x() - p.bounds.x(), frame.y() - p.bounds.y());
        extent = extent.united(inner.insetBy(-spread, -spread));
    }
    return extent;
}

// Where a subview can paint, in its superview's bounds coordinates. A container that does not clip
// may hold subviews anywhere (a zero-size group is common), so it is judged by what its subviews
// can cover; under a transform other than the identity that is not worked out (nullopt).
std::optional<Rect> paintableArea(const View& sub) {
    if (sub.clipsToBounds() || sub.subviews().empty()) return paintedArea(sub);
    const ui::Presentation p = sub.presentation();
    if (!p.transform.isIdentity()) return std::nullopt;
    const Rect frame = p.frame();
    const Rect extent = paintedExtent(sub).offsetBy(frame.x() - p.bounds.x(), frame.y() - p.bounds.y());
    const double spread = p.shadowSpread(sub.layer()) + 1;
    return extent.insetBy(-spread, -spread);
}

// Moves cr from a superview's bounds coordinates into the subview's.
void enterSubview(cairo_t* cr, const View& sub) {
    const ui::Presentation p = sub.presentation();
    const Rect b = p.bounds;
    const ui::Transform t = p.transform;
    cairo_translate(cr, p.center.x, p.center.y);
    cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
    cairo_transform(cr, &m);
    cairo_translate(cr, -(b.x() + b.width() / 2), -(b.y() + b.height() / 2));
}

// What a blur view shows: the pixels drawn under it so far, blurred, with its tint over them, in
// device space. A wide blur is made at a fraction of the device's pixels and drawn back enlarged:
// what it keeps of the picture is far coarser than those pixels, and it costs the square of the
// fraction less.
struct Backdrop {
    // The pixels of `device`, or of `device` reduced `reduction` times in each direction, drawn
    // back enlarged (bilinear, gfx::paintEnlarged) where they are painted: a blur made afresh is
    // painted once, so it goes to the device from its reduced pixels in one pass; one kept is
    // enlarged once and copied.
    ui::ImagePtr image;
    Rect device;
    int reduction = 1;
    bool opaque = false; // every pixel wholly covers what lies under it
    bool veiled = false; // the view's veils are in the pixels, which are all the view shows
};

// What a blur view shows over its backdrop when that is colour over all of it and nothing else
// (its background, and plain subviews as large as it: veils), in order; nullopt when it shows
// anything else (a border, rounded corners, a shadow, a mask, a subview of another kind), drawn
// then over the backdrop like any content.
std::optional<std::vector<ui::Color>> veilsOf(const ui::BlurView& blur) {
    const ui::Presentation p = blur.presentation();
    const ui::Layer& layer = blur.layer();
    if ((p.borderWidth > 0 && !p.borderColor.isClear()) || p.cornerRadius > 0 || layer.shouldRasterize ||
        layer.mask || (p.shadowOpacity > 0 && !layer.shadowColor.isClear()))
        return std::nullopt;
    std::vector<ui::Color> veils;
    if (!p.backgroundColor.isClear()) veils.push_back(p.backgroundColor);
    for (const auto& sub : blur.subviews()) {
        if (!visible(*sub)) continue;
        const ui::Presentation s = sub->presentation();
        const ui::Layer& l = sub->layer();
        if (typeid(*sub) != typeid(View) || !sub->subviews().empty() || !s.transform.isIdentity() ||
            !(s.frame() == p.bounds) || s.cornerRadius > 0 ||
            (s.borderWidth > 0 && !s.borderColor.isClear()) ||
            (s.shadowOpacity > 0 && !l.shadowColor.isClear()) || l.mask || l.shouldRasterize)
            return std::nullopt;
        veils.push_back(s.backgroundColor.withAlpha(s.backgroundColor.alpha * s.alpha));
    }
    return veils;
}

// An image of whole device pixels whose pixels come from the pool, each of which the caller writes.
ui::ImagePtr pooledImage(int width, int height) {
    if (width <= 0 || height <= 0 || width > ui::Image::MaxPixelDimension ||
        height > ui::Image::MaxPixelDimension)
        return nullptr;
    return ui::Image::adopt(
        SurfacePool::shared().take(width, height, SurfacePool::Contents::Overwritten).release(), 1.0);
}

// A blur view's backdrop is kept while nothing drawn before it changes: something that fades or
// moves over a still blur (a popup over its background) costs a copy of the kept pixels a frame,
// not a blur. What is drawn before a blur view is its superviews' own backgrounds and the subviews
// before it at each level, each of which counts every change inside it in its display generation.
struct KeptBackdrop {
    std::weak_ptr<const View> view;
    std::vector<std::uint64_t> inputs;
    Backdrop backdrop;
};

// Never destroyed, as every process-wide table keyed by views: a window drawn at exit still finds it.
std::unordered_map<const ui::BlurView*, KeptBackdrop>& keptBackdrops() {
    static auto* kept = new std::unordered_map<const ui::BlurView*, KeptBackdrop>;
    return *kept;
}

void addValues(std::vector<std::uint64_t>& out, std::initializer_list<double> values) {
    for (double v : values)
        out.push_back(std::bit_cast<std::uint64_t>(v));
}

void addPlacement(std::vector<std::uint64_t>& out, const View& view) {
    const ui::Presentation p = view.presentation();
    const ui::Transform& t = p.transform;
    out.push_back(reinterpret_cast<std::uintptr_t>(&view));
    out.push_back(view.isHidden());
    const ui::Layer& layer = view.layer();
    addValues(out, {p.center.x,
                    p.center.y,
                    p.bounds.x(),
                    p.bounds.y(),
                    p.bounds.width(),
                    p.bounds.height(),
                    t.a,
                    t.b,
                    t.c,
                    t.d,
                    t.tx,
                    t.ty,
                    p.alpha,
                    p.shadowOpacity,
                    layer.shadowColor.red,
                    layer.shadowColor.green,
                    layer.shadowColor.blue,
                    layer.shadowColor.alpha,
                    layer.shadowOffset.width,
                    layer.shadowOffset.height,
                    layer.shadowRadius});
}

// Everything the pixels under the blur view at device (in cr's target) depend on.
std::vector<std::uint64_t> backdropInputs(cairo_t* cr, const ui::BlurView& blur, const Rect& device) {
    std::vector<std::uint64_t> in;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(cairo_get_group_target(cr), &offsetX, &offsetY);
    const ui::Color tint = blur.tintColor();
    addValues(in, {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, offsetX, offsetY, device.x(), device.y(),
                   device.width(), device.height(), blur.blurRadius(), double(blur.iterations()), tint.red,
                   tint.green, tint.blue, tint.alpha});
    in.push_back(reinterpret_cast<std::uintptr_t>(cairo_get_group_target(cr)));
    const auto veils = veilsOf(blur);
    in.push_back(veils.has_value());
    if (veils)
        for (const ui::Color& veil : *veils)
            addValues(in, {veil.red, veil.green, veil.blue, veil.alpha});
    for (const View* child = &blur; const View* parent = child->superview(); child = parent) {
        addPlacement(in, *parent);
        const ui::Presentation p = parent->presentation();
        addValues(in, {p.backgroundColor.red, p.backgroundColor.green, p.backgroundColor.blue,
                       p.backgroundColor.alpha, p.cornerRadius});
        in.push_back(parent->clipsToBounds());
        for (const auto& below : parent->subviews()) {
            if (below.get() == child) break;
            addPlacement(in, *below);
            in.push_back(below->displayGeneration());
        }
    }
    return in;
}

// The device pixels the blur view covers under cr.
Rect blurDeviceArea(cairo_t* cr, const ui::BlurView& blur, bool* aligned = nullptr,
                    Rect* unrounded = nullptr) {
    Rect b = blur.presentation().bounds;
    double x0 = b.minX(), y0 = b.minY(), x1 = b.maxX(), y1 = b.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const Rect exact(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
    const Rect device = exact.integral();
    if (unrounded) *unrounded = exact;
    if (aligned) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        *aligned = m.xy == 0 && m.yx == 0 && device == exact;
    }
    return device;
}

// The kept backdrop when it still holds for drawing the blur view under cr, or nullptr.
KeptBackdrop* keptBackdrop(cairo_t* cr, const ui::BlurView& blur, const Rect& device) {
    if (!RasterCache::isEnabled()) return nullptr;
    auto found = keptBackdrops().find(&blur);
    if (found == keptBackdrops().end() || found->second.view.lock().get() != &blur) return nullptr;
    if (found->second.inputs != backdropInputs(cr, blur, device)) return nullptr;
    return &found->second;
}

bool isOpaque(const ui::Image& image) {
    cairo_surface_t* surface = image.surface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Asked once: a call a pixel costs more than the test it guards (a window-sized underlay at
    // scale 2 is three million pixels, scanned in the first frame of a slide).
    const int width = cairo_image_surface_get_width(surface),
              height = cairo_image_surface_get_height(surface);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// The backdrop at the device's pixels, enlarged from its reduced ones.
Backdrop enlarged(const Backdrop& reduced) {
    if (reduced.reduction <= 1 || !reduced.image) return reduced;
    const int width = static_cast<int>(reduced.device.width()),
              height = static_cast<int>(reduced.device.height());
    ui::ImagePtr image = pooledImage(width, height);
    if (!image) return {};
    if (!gfx::paintEnlarged(reduced.image->surface(), reduced.reduction, image->surface(), 0, 0,
                            {0, 0, width, height}, 1, true)) {
        gfx::CairoContext c(image->surface());
        cairo_scale(c, reduced.reduction, reduced.reduction);
        cairo_set_source_surface(c, reduced.image->surface(), 0, 0);
        cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
    }
    cairo_surface_flush(image->surface());
    return {image, reduced.device, 1, reduced.opaque, reduced.veiled};
}

// A reduced backdrop enlarged straight onto cr's target (an image, under identity user space) in
// each rectangle of its clip, which must lie on whole pixels; false when it cannot be, drawing
// nothing.
bool paintEnlargedInClip(cairo_t* cr, const Backdrop& backdrop, double alpha) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    const Rect& d = backdrop.device;
    auto whole = [](double v) { return v == std::round(v); };
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || !whole(d.x()) || !whole(d.y()))
        return false;
    std::unique_ptr<cairo_rectangle_list_t, decltype(&cairo_rectangle_list_destroy)> clip(
        cairo_copy_clip_rectangle_list(cr), cairo_rectangle_list_destroy);
    if (clip->status != CAIRO_STATUS_SUCCESS) return false;
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        if (!whole(r.x) || !whole(r.y) || !whole(r.width) || !whole(r.height)) return false;
    }
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (!whole(offsetX) || !whole(offsetY)) return false;
    const int ox = static_cast<int>(offsetX), oy = static_cast<int>(offsetY);
    const bool copy = backdrop.opaque && alpha >= 1;
    for (int i = 0; i < clip->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clip->rectangles[i];
        const gfx::PixelBox area{static_cast<int>(r.x) + ox, static_cast<int>(r.y) + oy,
                                 static_cast<int>(r.width), static_cast<int>(r.height)};
        if (!gfx::paintEnlarged(backdrop.image->surface(), backdrop.reduction, target,
                                static_cast<int>(d.x()) + ox, static_cast<int>(d.y()) + oy, area, alpha,
                                copy))
            return false;
    }
    return true;
}

Backdrop blurredBackdrop(cairo_t* cr, const ui::BlurView& blur) {
    if (!blur.isBlurEnabled() || blur.blurRadius() <= 0) return {};
    Rect exact;
    bool aligned = false;
    const Rect device = blurDeviceArea(cr, blur, &aligned, &exact);
    if (KeptBackdrop* kept = keptBackdrop(cr, blur, device)) {
        if (kept->backdrop.reduction > 1) kept->backdrop = enlarged(kept->backdrop);
        return kept->backdrop;
    }
    Rect b = blur.presentation().bounds;
    const double pixelsPerPoint = exact.width() / std::max(1.0, b.width());
    // Radii past a few dozen pixels look the same and only cost time.
    const double radius = std::min(blur.blurRadius() * pixelsPerPoint, 48.0);
    // Each reduced pixel stays well inside the blur's reach. At a high density's twice as many
    // pixels to the point, blocks of 8 are the 4 points a block is at one pixel to the point: the
    // same picture, at a quarter of the reduced pixels to blur.
    int reduction = std::clamp(static_cast<int>(radius / 8), 1, 4);
    if (reduction == 4 && pixelsPerPoint >= 2) reduction = 8;
    const int width = static_cast<int>(std::ceil(device.width() / reduction));
    const int height = static_cast<int>(std::ceil(device.height() / reduction));
    ui::ImagePtr copy = pooledImage(width, height);
    if (!copy) return {};
    std::vector<std::uint64_t> inputs = backdropInputs(cr, blur, device);
    cairo_surface_t* target = cairo_get_group_target(cr);
    cairo_surface_flush(target);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (reduction > 1 && offsetX == 0 && offsetY == 0 &&
        cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        gfx::reduceBoxes(target, static_cast<int>(device.x()), static_cast<int>(device.y()), reduction,
                         copy->surface());
    } else {
        gfx::CairoContext c(copy->surface());
        cairo_scale(c, 1.0 / reduction, 1.0 / reduction);
        cairo_set_source_surface(c, target, -device.x() - offsetX, -device.y() - offsetY);
        cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(c),
                                 reduction > 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
        cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
        cairo_paint(c);
    }
    // Blurred where it lies: the copy's pixels are the pool's, and a fresh image a frame (a moving
    // backdrop is blurred on every one) costs pages the system must clear first.
    gfx::blurPixels(copy->surface(), static_cast<int>(std::lround(radius / reduction)), blur.iterations());
    const ui::ImagePtr& blurred = copy;
    const bool opaque = isOpaque(*blurred);
    Backdrop backdrop{blurred, device, reduction, opaque};
    const bool tinted = !blur.tintColor().isClear();
    const auto veils = veilsOf(blur);
    // A tint or a veil over the whole area lies over the reduced pixels as over the enlarged ones
    // (the enlargement is linear); over part of a pixel it needs the enlarged ones.
    if (aligned && (tinted || veils)) {
        gfx::CairoContext c(blurred->surface());
        if (tinted) {
            setColor(c, blur.tintColor(), 0.3);
            cairo_paint(c);
        }
        if (veils) {
            for (const ui::Color& veil : *veils) {
                setColor(c, veil);
                cairo_paint(c);
            }
            backdrop.veiled = true;
        }
        cairo_surface_flush(blurred->surface());
    } else if (tinted) {
        backdrop = enlarged(backdrop);
        if (!backdrop.image) return {};
        gfx::CairoContext c(backdrop.image->surface());
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        m.x0 -= device.x();
        m.y0 -= device.y();
        cairo_set_matrix(c, &m);
        cairo_rectangle(c, b.x(), b.y(), b.width(), b.height());
        setColor(c, blur.tintColor(), 0.3);
        cairo_fill(c);
        cairo_surface_flush(backdrop.image->surface());
    }
    if (RasterCache::isEnabled()) {
        auto& kept = keptBackdrops();
        std::erase_if(kept, [](const auto& entry) { return entry.second.view.expired(); });
        kept[&blur] = {blur.weak_from_this(), std::move(inputs), backdrop};
    }
    return backdrop;
}

void paintBackdrop(cairo_t* cr, const ui::BlurView& blur, const Backdrop& backdrop, double alpha = 1) {
    if (backdrop.image) {
        const Rect& d = backdrop.device;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, d.x(), d.y(), d.width(), d.height());
        cairo_clip(cr);
        if (backdrop.reduction > 1 && paintEnlargedInClip(cr, backdrop, alpha)) {
            cairo_restore(cr);
            return;
        }
        cairo_set_source_surface(cr, backdrop.image->surface(), d.x(), d.y());
        if (backdrop.reduction > 1) {
            cairo_pattern_t* source = cairo_get_source(cr);
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, 1.0 / backdrop.reduction, 1.0 / backdrop.reduction);
            cairo_matrix_translate(&m, -d.x(), -d.y());
            cairo_pattern_set_matrix(source, &m);
            cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(source, CAIRO_FILTER_BILINEAR);
        }
        // Over what lies under it an opaque backdrop is a copy, which costs a fraction of blending.
        if (backdrop.opaque && alpha >= 1) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    } else if (!blur.tintColor().isClear()) {
        Rect b = blur.presentation().bounds;
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        setColor(cr, blur.tintColor(), 0.3);
        cairo_fill(cr);
    }
}

// The last subview that is an opaque blur whose kept backdrop still holds, with the area it covers
// in the view's bounds coordinates; the subviews before it that lie wholly inside that area are not
// seen and need not be drawn.
std::pair<size_t, Rect> coveringBlur(cairo_t* cr, const View& view) {
    const auto& subs = view.subviews();
    for (size_t i = subs.size(); i-- > 0;) {
        const auto* blur = asBlur(*subs[i]);
        if (!blur) continue;
        const ui::Presentation p = blur->presentation();
        if (!visible(*blur) || p.alpha < 1 || !p.transform.isIdentity() || p.cornerRadius > 0 ||
            blur->layer().mask || !blur->isBlurEnabled() || blur->blurRadius() <= 0)
            return {0, {}};
        cairo_save(cr);
        enterSubview(cr, *blur);
        bool aligned = false;
        const Rect device = blurDeviceArea(cr, *blur, &aligned);
        const KeptBackdrop* kept = aligned ? keptBackdrop(cr, *blur, device) : nullptr;
        cairo_restore(cr);
        if (!kept || !kept->backdrop.opaque) return {0, {}};
        return {i, p.frame()};
    }
    return {0, {}};
}

// A large view's still underlay: its background and the subviews at the bottom of its stack that did
// not change since the last frame (a wallpaper and the picture over it, under a page that fades),
// kept as one picture of the view's device pixels. While something above them moves, each frame
// copies that picture once where it would paint the background and blend each of those subviews
// again, which at a high-density screen's size is most of a frame.
struct KeptUnderlay {
    std::weak_ptr<const View> view;
    std::vector<std::vector<std::uint64_t>>
        lastSeen;                      // the last frame's inputs: the view's own, then each subview's
    std::vector<std::uint64_t> inputs; // what the kept pixels were made from
    std::size_t count = 0;             // the subviews in them, from the bottom
    gfx::CairoSurface pixels;
    bool opaque = false;
};

// Never destroyed, as every process-wide table keyed by views.
std::unordered_map<const View*, KeptUnderlay>& keptUnderlays() {
    static auto* kept = new std::unordered_map<const View*, KeptUnderlay>;
    return *kept;
}

// Views smaller than this many device pixels draw their stack as it is.
constexpr double MinUnderlayPixels = 512.0 * 512.0;

// The device pixels of the view's bounds under cr, when an underlay can stand for its bottom
// layers there: on whole pixels, unrotated, square-cornered, drawn into an image.
std::optional<Rect> underlayArea(cairo_t* cr, const View& view) {
    // A plain view, which draws nothing of its own but its background: its own pixels depend only
    // on what the inputs hold (a view's generation also counts what moves over it).
    if (!RasterCache::isEnabled() || view.subviews().size() < 2 || typeid(view) != typeid(View))
        return std::nullopt;
    const ui::Presentation p = view.presentation();
    if (p.cornerRadius > 0) return std::nullopt;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0)) return std::nullopt;
    if (cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE) return std::nullopt;
    const Rect device = gfx::deviceBox(m, p.bounds);
    double x0 = p.bounds.minX(), y0 = p.bounds.minY(), x1 = p.bounds.maxX(), y1 = p.bounds.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    if (!(Rect(x0, y0, x1 - x0, y1 - y0) == device)) return std::nullopt;
    if (device.width() * device.height() < MinUnderlayPixels || device.width() > MaxRasterSide ||
        device.height() > MaxRasterSide)
        return std::nullopt;
    return device;
}

// What the view's own pixels under its subviews depend on (its place on the device and its
// background) and, one entry a subview, what each subview's pixels depend on.
std::vector<std::vector<std::uint64_t>> underlayInputs(cairo_t* cr, const View& view, const Rect& device) {
    std::vector<std::vector<std::uint64_t>> in(view.subviews().size() + 1);
    const ui::Presentation p = view.presentation();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(cairo_get_group_target(cr), &offsetX, &offsetY);
    addValues(in[0], {m.xx, m.yy, offsetX, offsetY, device.x(), device.y(), device.width(), device.height(),
                      p.bounds.x(), p.bounds.y(), p.backgroundColor.red, p.backgroundColor.green,
                      p.backgroundColor.blue, p.backgroundColor.alpha});
    in[0].push_back(reinterpret_cast<std::uintptr_t>(cairo_get_group_target(cr)));
    for (std::size_t i = 0; i < view.subviews().size(); ++i) {
        const View& sub = *view.subviews()[i];
        addPlacement(in[i + 1], sub);
        in[i + 1].push_back(sub.displayGeneration());
        in[i + 1].push_back(sub.clipsToBounds());
    }
    return in;
}

// Whether the device pixels cover all of cr's target: nothing drawn beyond them can be seen.
bool coversTarget(cairo_t* cr, const Rect& device) {
    cairo_surface_t* target = cairo_get_group_target(cr);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    const Rect all(-offsetX, -offsetY, cairo_image_surface_get_width(target),
                   cairo_image_surface_get_height(target));
    return device.intersection(all) == all;
}

// How many subviews from the bottom can lie in the view's underlay: those unchanged since the last
// frame that do not read what lies under them (a blur), and draw only inside the view unless the
// view covers all there is to draw (a wallpaper larger than the window, to move against a tilt).
std::size_t stillSubviews(const View& view, bool coversAll,
                          const std::vector<std::vector<std::uint64_t>>& now,
                          const std::vector<std::vector<std::uint64_t>>& last) {
    if (last.size() != now.size() || last[0] != now[0]) return 0;
    const Rect bounds = view.presentation().bounds;
    std::size_t still = 0;
    for (; still < view.subviews().size(); ++still) {
        const View& sub = *view.subviews()[still];
        if (now[still + 1] != last[still + 1] || sub.holdsBlur() || sub.isPresentingAnimation()) break;
        if (!visible(sub) || coversAll) continue;
        const std::optional<Rect> area = paintableArea(sub);
        if (!area || !(area->intersection(bounds) == *area)) break;
    }
    return still;
}

std::vector<std::uint64_t> joined(const std::vector<std::vector<std::uint64_t>>& inputs, std::size_t count) {
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i <= count && i < inputs.size(); ++i)
        out.insert(out.end(), inputs[i].begin(), inputs[i].end());
    return out;
}

// Paints the view's kept underlay over cr's clip and answers how many of its subviews it holds
// (the view's own background is then in it too); 0 when the view is drawn as it is.
std::size_t paintUnderlay(cairo_t* cr, const View& view) {
    const std::optional<Rect> device = underlayArea(cr, view);
    if (!device) {
        if (!keptUnderlays().empty()) keptUnderlays().erase(&view);
        return 0;
    }
    auto& table = keptUnderlays();
    auto found = table.find(&view);
    if (found != table.end() && found->second.view.lock().get() != &view) {
        table.erase(found);
        found = table.end();
    }
    const auto now = underlayInputs(cr, view, *device);
    if (found == table.end()) {
        std::erase_if(table, [](const auto& entry) { return entry.second.view.expired(); });
        table[&view] = {view.weak_from_this(), now, {}, 0, {}, false};
        return 0;
    }
    KeptUnderlay& kept = found->second;
    const std::size_t still = stillSubviews(view, coversTarget(cr, *device), now, kept.lastSeen);
    kept.lastSeen = now;
    if (!kept.pixels || kept.count == 0 || kept.count > still || kept.inputs != joined(now, kept.count)) {
        kept.pixels = {};
        kept.count = 0;
        // Made once the bottom of the stack has stood still for a frame, and only when something
        // above it is still to be drawn each frame.
        if (still == 0 || still == view.subviews().size()) return 0;
        gfx::CairoSurface pixels =
            SurfacePool::shared().take(static_cast<int>(device->width()), static_cast<int>(device->height()));
        if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) return 0;
        {
            gfx::CairoContext c(pixels);
            cairo_matrix_t m;
            cairo_get_matrix(cr, &m);
            double offsetX = 0, offsetY = 0;
            cairo_surface_get_device_offset(cairo_get_group_target(cr), &offsetX, &offsetY);
            m.x0 += offsetX - device->x();
            m.y0 += offsetY - device->y();
            cairo_set_matrix(c, &m);
            const ui::Presentation p = view.presentation();
            if (!p.backgroundColor.isClear()) {
                cairo_rectangle(c, p.bounds.x(), p.bounds.y(), p.bounds.width(), p.bounds.height());
                setColor(c, p.backgroundColor);
                cairo_fill(c);
            }
            for (std::size_t i = 0; i < still; ++i) {
                const auto& sub = view.subviews()[i];
                if (!visible(*sub)) continue;
                gfx::CairoSave saved(c);
                enterSubview(c, *sub);
                paintView(c, *sub);
            }
        }
        cairo_surface_flush(pixels);
        kept.pixels = std::move(pixels);
        kept.count = still;
        kept.inputs = joined(now, still);
        kept.opaque = isOpaque(*ui::Image::adopt(cairo_surface_reference(kept.pixels), 1.0));
    }
    gfx::CairoSave saved(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, device->x(), device->y(), device->width(), device->height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, kept.pixels, device->x(), device->y());
    // Over what lies under it an opaque underlay is a copy, which costs a fraction of blending.
    if (kept.opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    return kept.count;
}

// The first subview whose kept underlay still holds, is opaque and covers all of cr's clip: what
// the view would paint before it (its background, its drawing, the subviews under it) is not seen.
// Its index plus one, or 0 when there is none.
std::size_t coveringUnderlay(cairo_t* cr, const View& view) {
    const auto& table = keptUnderlays();
    if (table.empty()) return 0;
    for (std::size_t i = 0; i < view.subviews().size(); ++i) {
        const View& sub = *view.subviews()[i];
        const auto found = table.find(&sub);
        if (found == table.end() || !found->second.pixels || !found->second.opaque) continue;
        const ui::Presentation p = sub.presentation();
        if (!visible(sub) || p.alpha < 1 || sub.layer().mask ||
            (p.shadowOpacity > 0 && !sub.layer().shadowColor.isClear()))
            return 0;
        gfx::CairoSave saved(cr);
        enterSubview(cr, sub);
        const std::optional<Rect> device = underlayArea(cr, sub);
        if (!device) return 0;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        cairo_user_to_device(cr, &x0, &y0);
        cairo_user_to_device(cr, &x1, &y1);
        const Rect clip(std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0));
        const KeptUnderlay& kept = found->second;
        if (clip.intersection(*device) == clip &&
            kept.inputs == joined(underlayInputs(cr, sub, *device), kept.count))
            return i + 1;
        return 0;
    }
    return 0;
}

void paintContent(cairo_t* cr, const View& view, const Backdrop& backdrop) {
    const ui::Layer& layer = view.layer();
    const ui::Presentation p = view.presentation();
    const Rect b = p.bounds;
    cairo_save(cr);
    if (view.clipsToBounds()) {
        roundedPath(cr, b, p.cornerRadius, layer.maskedCorners);
        cairo_clip(cr);
    }
    if (const ui::BlurView* blur = asBlur(view)) paintBackdrop(cr, *blur, backdrop);
    // A partial redraw clips to the dirty area; subviews wholly outside it are not walked at all.
    double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    const Rect clip{cx0, cy0, cx1 - cx0, cy1 - cy0};
    const auto [covering, covered] = coveringBlur(cr, view);
    // Under a blur whose kept backdrop covers everything here, or a subview whose underlay does,
    // nothing before it is seen: not the view's own background and drawing either.
    const bool blurCovers = covering > 0 && clip.minX() >= covered.minX() && clip.maxX() <= covered.maxX() &&
                            clip.minY() >= covered.minY() && clip.maxY() <= covered.maxY();
    const std::size_t covers = backdrop.image || blurCovers ? 0 : coveringUnderlay(cr, view);
    const std::size_t underlaid = covers ? covers - 1 : blurCovers ? 0 : paintUnderlay(cr, view);
    if (!blurCovers && !covers && !underlaid && !p.backgroundColor.isClear()) {
        roundedPath(cr, b, p.cornerRadius, layer.maskedCorners);
        setColor(cr, p.backgroundColor);
        cairo_fill(cr);
    }
    if (!blurCovers && !covers) {
        cairo_save(cr);
        view.draw(cr);
        cairo_restore(cr);
    }
    for (size_t i = underlaid; i < view.subviews().size(); ++i) {
        const auto& sub = view.subviews()[i];
        if (!visible(*sub)) continue;
        const std::optional<Rect> area = paintableArea(*sub);
        if (area && !clip.intersects(*area)) {
            if (area->intersects(clip.insetBy(-clip.width() / 2, -clip.height() / 2))) rasteriseAhead(*sub);
            continue;
        }
        if (i < covering && area) {
            // Only what is drawn counts: a view that reaches out of the window behind a blur that
            // covers all of it is not seen either.
            const Rect seen = area->intersection(clip);
            if (seen.minX() >= covered.minX() && seen.maxX() <= covered.maxX() &&
                seen.minY() >= covered.minY() && seen.maxY() <= covered.maxY())
                continue;
        }
        cairo_save(cr);
        enterSubview(cr, *sub);
        paintView(cr, *sub);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    // The border lies over the content, inside the bounds.
    if (p.borderWidth > 0 && !p.borderColor.isClear()) {
        double w = p.borderWidth;
        Rect inner = b.insetBy(w / 2, w / 2);
        roundedPath(cr, inner, std::max(0.0, p.cornerRadius - w / 2), layer.maskedCorners);
        setColor(cr, p.borderColor);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
    }
}

// What draw paints through m onto the device pixels box, in pixels from the pool, as a pattern
// for a context whose matrix is m.
cairo_pattern_t* pooledPattern(const cairo_matrix_t& m, const Rect& box,
                               const std::function<void(cairo_t*)>& draw) {
    gfx::CairoSurface surface =
        SurfacePool::shared().take(static_cast<int>(box.width()), static_cast<int>(box.height()));
    cairo_surface_set_device_offset(surface, -box.x(), -box.y());
    {
        gfx::CairoContext c(surface);
        cairo_set_matrix(c, &m);
        draw(c);
    }
    cairo_surface_flush(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_matrix(pattern, &m);
    return pattern;
}

// What draw paints inside area, as a pattern for cr, like a group of cr's. A group stops at the
// edge of cr's target; a shadow moves content, so a view's shadow at the edge of the window must
// be made from the content beyond that edge too, as it is when the view lies wholly inside.
cairo_pattern_t* drawBeyondTarget(cairo_t* cr, const Rect& area, const std::function<void(cairo_t*)>& draw) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Rect box = gfx::deviceBox(m, area);
    if (!(box.width() > 0 && box.height() > 0) || box.width() > MaxRasterSide || box.height() > MaxRasterSide)
        return cairo_pattern_create_rgba(0, 0, 0, 0);
    // No clip beyond the surface's own edges: a clip changes how Cairo rounds the edges of what it
    // draws by a step or two, and pixels must not depend on where the group ends.
    return pooledPattern(m, box, draw);
}

// A group of cr's under a clip to area (user space), as cairo_push_group and cairo_pop_group make
// it, but in pixels from the pool: what draw paints there, as a pattern for cr. Cairo's own group
// asks the system for fresh pages each time, which at a window's size costs more than the drawing.
cairo_pattern_t* drawGroup(cairo_t* cr, const Rect& area, const std::function<void(cairo_t*)>& draw) {
    cairo_save(cr);
    cairo_rectangle(cr, area.x(), area.y(), area.width(), area.height());
    cairo_clip(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    Rect box = gfx::deviceBox(m, Rect(x0, y0, x1 - x0, y1 - y0));
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
        double offsetX = 0, offsetY = 0;
        cairo_surface_get_device_offset(target, &offsetX, &offsetY);
        box = box.intersection(Rect(-offsetX, -offsetY, cairo_image_surface_get_width(target),
                                    cairo_image_surface_get_height(target)));
    }
    // The clip goes along as it is, so that every edge is rounded as in a group of cr's own; one
    // that is not a list of rectangles (rounded corners, a rotation) is left to Cairo.
    cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
    cairo_pattern_t* pattern = nullptr;
    if (clip->status != CAIRO_STATUS_SUCCESS || !(box.width() > 0 && box.height() > 0) ||
        box.width() > MaxRasterSide || box.height() > MaxRasterSide) {
        cairo_push_group(cr);
        draw(cr);
        pattern = cairo_pop_group(cr);
    } else {
        pattern = pooledPattern(m, box, [&](cairo_t* c) {
            for (int i = 0; i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& r = clip->rectangles[i];
                cairo_rectangle(c, r.x, r.y, r.width, r.height);
            }
            cairo_clip(c);
            draw(c);
        });
    }
    cairo_rectangle_list_destroy(clip);
    cairo_restore(cr);
    return pattern;
}

// Draws the view's layer as one group (content, mask, shadow) and makes it cr's source, under a clip
// to where the group can have pixels.
void layerGroupToSource(cairo_t* cr, const View& view, const Backdrop& backdrop, const Rect& extent) {
    const ui::Layer& layer = view.layer();
    const double shadowOpacity = view.presentation().shadowOpacity;
    const bool shadow = shadowOpacity > 0 && !layer.shadowColor.isClear();
    const double spread = shadow ? view.presentation().shadowSpread(layer) : 0;
    // The shadow is the content moved by up to its spread: under a clip (a partial redraw) the
    // content must be drawn that much beyond the clip, or its edges would shift in blank.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // One point more for the filter taps of the shadow's copies at fractions of a pixel.
    const double reach = spread > 0 ? spread + 1 : 0;
    const Rect area = Rect(x0, y0, x1 - x0, y1 - y0).insetBy(-reach, -reach).intersection(extent);
    const Rect composite = extent.insetBy(-spread, -spread);
    cairo_pattern_t* content = nullptr;
    if (spread > 0) {
        content = drawBeyondTarget(cr, area, [&](cairo_t* c) { paintContent(c, view, backdrop); });
    } else {
        content = drawGroup(cr, area, [&](cairo_t* c) { paintContent(c, view, backdrop); });
    }
    if (layer.mask) {
        auto maskContent = [&](cairo_t* c) {
            cairo_push_group(c);
            enterSubview(c, *layer.mask);
            paintView(c, *layer.mask);
            cairo_pattern_t* maskPattern = cairo_pop_group(c);
            cairo_set_source(c, content);
            cairo_mask(c, maskPattern);
            cairo_pattern_destroy(maskPattern);
        };
        cairo_pattern_t* masked = nullptr;
        if (spread > 0) {
            masked = drawBeyondTarget(cr, area, maskContent);
        } else {
            masked = drawGroup(cr, composite, maskContent);
        }
        cairo_pattern_destroy(content);
        content = masked;
    }
    cairo_rectangle(cr, composite.x(), composite.y(), composite.width(), composite.height());
    cairo_clip(cr);
    if (shadow) {
        cairo_pattern_t* withShadow = drawGroup(cr, composite, [&](cairo_t* c) {
            castShadow(c, view, shadowOpacity, content);
            cairo_set_source(c, content);
            cairo_paint(c);
        });
        cairo_set_source(cr, withShadow);
        cairo_pattern_destroy(withShadow);
    } else {
        // The content alone: a group holding only it would be a copy of it.
        cairo_set_source(cr, content);
    }
    cairo_pattern_destroy(content);
}

// The view's whole layer (content, mask, shadow) drawn at the device matrix m into pixels of its
// own, on the grid m draws on; nullopt when it is empty, too large or cannot be made.
std::optional<RasterCache::Raster> rasterise(const View& view, const cairo_matrix_t& m, const Rect& extent) {
    const double spread = view.presentation().shadowSpread(view.layer());
    const Rect box = gfx::deviceBox(m, extent.insetBy(-spread, -spread));
    const int ahead = std::exchange(aheadLeft, 0);
    gfx::CairoSurface surface = gfx::drawnOnDevicePixels(
        m, box, MaxRasterSide,
        [&](cairo_t* c) {
            layerGroupToSource(c, view, {}, extent);
            cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
            cairo_paint(c);
        },
        [](int width, int height) { return SurfacePool::shared().take(width, height); });
    aheadLeft = ahead;
    if (!surface) return std::nullopt;
    RasterCache::Raster raster{std::move(surface), box.x() - m.x0, box.y() - m.y0};
    raster.measureDrawn();
    return raster;
}

// A view that asks to be rasterised is kept at its own scale, where it lands on whole pixels
// wherever it is drawn; nullopt for the key of one drawn some other way.
std::optional<RasterKey> ownScaleKey(const View& view) {
    const ui::Layer& layer = view.layer();
    if (!layer.shouldRasterize || view.holdsBlur()) return std::nullopt;
    const double own = layer.rasterizationScale;
    return RasterKey::of(view, {own, 0, 0, own, 0, 0});
}

// A view just outside what is drawn (the next tile of a strip, about to scroll in) is rasterised
// before it is first drawn, so that the frame it comes in only copies it: one view a frame, and
// only one seen the same way on an earlier frame, so a view that is still being set up (made,
// filled and placed in one pass) is not rasterised twice. Views inside it that ask to be
// rasterised count as well.
void rasteriseAhead(const View& view) {
    if (aheadLeft <= 0) return;
    if (!view.layer().shouldRasterize) {
        for (const auto& sub : view.subviews())
            if (visible(*sub)) rasteriseAhead(*sub);
        return;
    }
    const std::optional<RasterKey> key = ownScaleKey(view);
    RasterCache& cache = RasterCache::shared();
    if (!key || !cache.isWorthAhead(view, *key)) return;
    --aheadLeft;
    const double own = view.layer().rasterizationScale;
    std::optional<RasterCache::Raster> made = rasterise(view, {own, 0, 0, own, 0, 0}, paintedExtent(view));
    if (made) cache.store(view, *key, std::move(*made));
}

// Draws the view from its kept raster, keeping one first when the view drew the same way last
// time; false when it should be drawn directly.
bool paintKept(cairo_t* cr, const View& view, const Rect& extent) {
    if (!RasterCache::isEnabled()) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const RasterKey key = RasterKey::of(view, m);
    // At a fraction of a pixel a kept raster can round an edge pixel or two by a few steps more
    // than drawing again does; such positions are passing frames of a scroll, drawn directly.
    if (key.phaseX != 0 || key.phaseY != 0) return false;
    RasterCache& cache = RasterCache::shared();
    const bool steady = cache.isSteady(view, key);
    // Also records the key: a view seen twice in a row with one key is kept the second time.
    const RasterCache::Raster* raster = cache.find(view, key);
    const ui::Presentation p = view.presentation();
    const double spread = p.shadowSpread(view.layer());
    const Rect composite = extent.insetBy(-spread, -spread);
    if (!raster) {
        // A view that asks to be rasterised is kept at once: it sits on whole pixels, so only a
        // change inside it can make its raster stale.
        if ((!steady && !view.layer().shouldRasterize) || view.holdsBlur()) return false;
        // A view whose content moves on the clock is marked at every frame of that motion: it
        // looks steady only when a redraw for another view's sake draws it twice between two
        // frames, and a raster made then (a whole popup's, at a large scale) is stale at the next.
        if (!view.layer().shouldRasterize && ui::isAnimatingContent(view)) return false;
        std::optional<RasterCache::Raster> made = rasterise(view, m, extent);
        if (!made) return false;
        raster = cache.store(view, key, std::move(*made));
        if (!raster) return false;
    }
    if (raster->drawnWidth <= 0) return true; // nothing but transparent pixels
    cairo_save(cr);
    cairo_rectangle(cr, composite.x(), composite.y(), composite.width(), composite.height());
    cairo_clip(cr);
    cairo_identity_matrix(cr);
    // Whole pixels: the key holds the fraction, so the sum is whole up to rounding noise.
    const double x = std::round(m.x0 + raster->offsetX), y = std::round(m.y0 + raster->offsetY);
    cairo_rectangle(cr, x + raster->drawnX, y + raster->drawnY, raster->drawnWidth, raster->drawnHeight);
    cairo_clip(cr);
    cairo_set_source_surface(cr, raster->surface, x, y);
    cairo_paint_with_alpha(cr, p.alpha);
    cairo_restore(cr);
    return true;
}

// A view that asks to be rasterised at one scale but lands on the device at another (under a scale
// transform: a thumbnail that grows as it nears an edge) is drawn as a bitmap would be: its raster
// at its own scale, resampled to where it lands. The raster does not depend on where the view
// lands, so a view whose scale changes every frame is drawn once, not once a frame; kept or drawn
// afresh, the pixels are the same. False when the view is not such a view.
bool paintRasterisedAtOwnScale(cairo_t* cr, const View& view, const Rect& extent) {
    const ui::Layer& layer = view.layer();
    if (!layer.shouldRasterize || view.holdsBlur()) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double own = layer.rasterizationScale;
    constexpr double Same = 1e-9;
    if (m.xy != 0 || m.yx != 0 || !(m.xx > 0) || !(m.yy > 0) ||
        (std::fabs(m.xx - own) < Same && std::fabs(m.yy - own) < Same))
        return false;
    const cairo_matrix_t at{own, 0, 0, own, 0, 0};
    const RasterKey key = *ownScaleKey(view);
    RasterCache& cache = RasterCache::shared();
    const RasterCache::Raster* raster = cache.find(view, key);
    std::optional<RasterCache::Raster> fresh;
    if (!raster) {
        fresh = rasterise(view, at, extent);
        if (!fresh) return false;
        // Not kept (the cache is off or full): drawn from the fresh pixels all the same.
        raster = &*fresh;
        // The kept copy carries the drawn part too: drawn at its own scale later (the thumbnail at
        // rest at the strip's edge), the view is composited over that part, and an unmeasured
        // copy would read as wholly transparent there.
        if (const RasterCache::Raster* kept = cache.store(
                view, key,
                {gfx::CairoSurface(cairo_surface_reference(fresh->surface)), fresh->offsetX, fresh->offsetY,
                 fresh->drawnX, fresh->drawnY, fresh->drawnWidth, fresh->drawnHeight}))
            raster = kept;
    }
    const ui::Presentation p = view.presentation();
    const double spread = p.shadowSpread(layer);
    const Rect composite = extent.insetBy(-spread, -spread);
    cairo_save(cr);
    cairo_rectangle(cr, composite.x(), composite.y(), composite.width(), composite.height());
    cairo_clip(cr);
    cairo_scale(cr, 1 / own, 1 / own);
    cairo_set_source_surface(cr, raster->surface, raster->offsetX, raster->offsetY);
    // Between half and twice its size a bilinear filter loses nothing an eye would miss, at a
    // fraction of the good filter's cost.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint_with_alpha(cr, p.alpha);
    cairo_restore(cr);
    return true;
}

void paintView(cairo_t* cr, const View& view) {
    const ui::Layer& layer = view.layer();
    // Taken before any group of this view's own, which would start empty.
    Backdrop backdrop;
    const ui::BlurView* blur = asBlur(view);
    if (blur) backdrop = blurredBackdrop(cr, *blur);
    const ui::Presentation p = view.presentation();
    bool shadow = p.shadowOpacity > 0 && !layer.shadowColor.isClear();
    bool mask = layer.mask != nullptr;
    // A blur view that shows nothing but its backdrop and its veils (laid into the backdrop) is
    // that backdrop at its alpha: painted straight to the device, without a group of its own to
    // fade.
    if (backdrop.image && backdrop.veiled) {
        paintBackdrop(cr, *blur, backdrop, p.alpha);
        return;
    }
    // A view on its way (a slide, a fade) is drawn from a raster of its content, kept while
    // nothing inside it changes: a move or a fade changes neither, so each frame is one copy of
    // the raster where a redraw of everything inside would be many.
    const bool moving = view.isPresentingAnimation();
    if (!shadow && !mask && p.alpha >= 1 && !layer.shouldRasterize && !moving) {
        paintContent(cr, view, backdrop);
        return;
    }
    // Every group of this view covers only where the view can paint: a group as large as the
    // window, masked once per shadow copy, would cost far more than the view itself.
    const Rect extent = paintedExtent(view);
    cairo_save(cr);
    // A view that asks to be rasterised is a bitmap of its own, placed on whole device pixels
    // wherever a scroll leaves it, so that it is drawn once and not again at every fraction. So is
    // a view on its way: its passing frames land on whole device pixels (half a point at scale 2,
    // which a moving eye does not see), where its at-rest frames lie anyway.
    if (!backdrop.image && paintRasterisedAtOwnScale(cr, view, extent)) {
        cairo_restore(cr);
        return;
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if ((layer.shouldRasterize || moving) && m.xy == 0 && m.yx == 0) {
        m.x0 = std::round(m.x0);
        m.y0 = std::round(m.y0);
        cairo_set_matrix(cr, &m);
    }
    if (!backdrop.image && paintKept(cr, view, extent)) {
        cairo_restore(cr);
        return;
    }
    if (!shadow && !mask && p.alpha >= 1) {
        // Only moving, and not kept (yet): no group needed.
        paintContent(cr, view, backdrop);
        cairo_restore(cr);
        return;
    }
    layerGroupToSource(cr, view, backdrop, extent);
    cairo_paint_with_alpha(cr, p.alpha);
    cairo_restore(cr);
}

// Blur views that a redraw of dirty touches and whose kept backdrop no longer holds, in root
// coordinates (cr: the root's, scale points to device pixels).
void addStaleBlurs(cairo_t* cr, const View& view, double scale, const std::vector<Rect>& dirty,
                   std::vector<Rect>& stale) {
    // Only the paths down to blur views are walked, not the whole tree.
    if (!view.holdsBlur() || !visible(view)) return;
    if (const ui::BlurView* blur = asBlur(view); blur && blur->isBlurEnabled() && blur->blurRadius() > 0) {
        const Rect device = blurDeviceArea(cr, *blur);
        const Rect area{device.x() / scale, device.y() / scale, device.width() / scale,
                        device.height() / scale};
        if (std::any_of(dirty.begin(), dirty.end(), [&](const Rect& r) { return r.intersects(area); }) &&
            !keptBackdrop(cr, *blur, device))
            stale.push_back(area);
    }
    for (const auto& sub : view.subviews()) {
        cairo_save(cr);
        enterSubview(cr, *sub);
        addStaleBlurs(cr, *sub, scale, dirty, stale);
        cairo_restore(cr);
    }
}

} // namespace

std::vector<Rect> withWholeBlurs(cairo_t* cr, const View& root, double scale, std::vector<Rect> dirty) {
    std::vector<Rect> stale;
    cairo_save(cr);
    addStaleBlurs(cr, root, scale, dirty, stale);
    cairo_restore(cr);
    dirty.insert(dirty.end(), stale.begin(), stale.end());
    return dirty;
}

void keepRasterAhead(const View& view) {
    if (!RasterCache::isEnabled() || !visible(view)) return;
    // As a moving view is drawn: on whole device pixels, which the shut drawer's place is too.
    const double scale = ui::Screen::main().scale();
    const cairo_matrix_t m{scale, 0, 0, scale, 0, 0};
    const RasterKey key = RasterKey::of(view, m);
    RasterCache& cache = RasterCache::shared();
    if (cache.find(view, key)) return;
    std::optional<RasterCache::Raster> made = rasterise(view, m, paintedExtent(view));
    if (made) cache.store(view, key, std::move(*made));
}

void renderView(cairo_t* cr, const View& view) {
    if (!visible(view)) return;
    aheadLeft = 1;
    cairo_save(cr);
    paintView(cr, view);
    cairo_restore(cr);
}

ui::ImagePtr renderToImage(const View& view, double scale) {
    return renderToImage(view, view.presentation().bounds, scale);
}

ui::ImagePtr renderToImage(const View& view, const Rect& rect, double scale) {
    if (!(scale > 0)) scale = ui::Screen::main().scale();
    ui::ImagePtr image = ui::Image::create(rect.size, scale);
    if (!image) {
        platform::log("Render: nothing to draw (empty or oversized area)");
        return nullptr;
    }
    cairo_t* cr = cairo_create(image->surface());
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -rect.x(), -rect.y());
    renderView(cr, view);
    cairo_destroy(cr);
    cairo_surface_flush(image->surface());
    return image;
}

bool renderToPng(const View& view, const std::string& path, double scale) {
    ui::ImagePtr image = renderToImage(view, scale);
    return image && image->writePng(path);
}

} // namespace render
