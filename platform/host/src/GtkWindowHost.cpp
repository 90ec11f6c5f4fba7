#include "host/GtkWindowHost.hpp"

#include "GtkInput.hpp"
#include "NativeLayer.hpp"
#include "TiledCanvas.hpp"
#include "host/GtkImagePicker.hpp"
#include "host/WebLayer.hpp"
#include "host/WidgetTexture.hpp"
#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "render/SurfacePool.hpp"
#include "ui/AppEvents.hpp"
#include "ui/Pasteboard.hpp"
#include "ui/Screen.hpp"

#include <dlfcn.h>
#include <gtk/gtk.h>

namespace host {

namespace {

// Whether initialize() turned GTK's GL off (the user's own GDK_DEBUG is left as it is).
bool glTurnedOff = false;

constexpr int DisplayOpenAttempts = 4;
constexpr gulong DisplayOpenPauseMicroseconds = 250000;

} // namespace

bool GtkWindowHost::initialize() {
    static const bool opened = [] {
        // The tree is drawn with Cairo into retained pixels; GTK's Cairo renderer shows them without
        // a GL context, which on a machine without a GPU (a software GL) costs more CPU and memory
        // than the whole client. GSK_RENDERER set by the user wins.
        g_setenv("GSK_RENDERER", "cairo", FALSE);
        // GTK makes a GL context as it opens the display (to choose the window's visual), although
        // nothing here draws with it: that loads a GL driver, which starts slowly and stays large.
        // It is turned off unless the user set GDK_DEBUG; the web engine's pages still composite
        // (see gdk_display_prepare_gl below), and hand the window their frames in shared memory.
        if (!g_getenv("GDK_DEBUG")) {
            glTurnedOff = true;
            g_setenv("WEBKIT_DMABUF_RENDERER_FORCE_SHM", "1", FALSE);
            // Added last, so that taking it away again below, when GTK's own threads run, only moves
            // the end of the list: a look-up on one of them still finds every other variable.
            g_setenv("GDK_DEBUG", "gl-disable", TRUE);
        }
        // An X server started without -noreset (as xvfb-run starts one) resets when its last client
        // leaves, and refuses a client that comes during the reset: a display that is up then fails
        // to open once and opens a moment later. GTK counts itself initialised before it opens the
        // display, so a second gtk_init_check() answers yes without one: later tries open the
        // display alone, which makes it the default one.
        bool ok = gtk_init_check() && gdk_display_get_default();
        for (int attempt = 1; !ok && attempt < DisplayOpenAttempts; ++attempt) {
            platform::logf("window: the display did not open (attempt %d of %d)", attempt,
                           DisplayOpenAttempts);
            g_usleep(DisplayOpenPauseMicroseconds);
            ok = gdk_display_open(nullptr) != nullptr;
        }
        // GTK has read it; the processes the window starts (pages, dialogs) choose for themselves.
        if (glTurnedOff) g_unsetenv("GDK_DEBUG");
        return ok;
    }();
    return opened;
}

GtkWindowHost::GtkWindowHost(ui::Size size, const std::string& title)
    : Host(size)
    , size_(size) {
    window_gtk_ = gtk_window_new();
    g_object_ref_sink(window_gtk_);
    gtk_window_set_title(GTK_WINDOW(window_gtk_), title.c_str());
    // The screens lay out for a phone or a tablet, not for any size a person drags the window to.
    gtk_window_set_resizable(GTK_WINDOW(window_gtk_), FALSE);

    tiles_ = std::make_unique<CanvasTiles>();
    canvas_ = newTiledCanvas(*tiles_);
    gtk_widget_set_size_request(canvas_, int(size.width), int(size.height));
    gtk_widget_set_focusable(canvas_, TRUE);
    nativeLayer_ = newNativeLayer();
    GtkWidget* overlay = gtk_overlay_new();
    gtk_overlay_set_child(GTK_OVERLAY(overlay), canvas_);
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), nativeLayer_);
    gtk_overlay_set_measure_overlay(GTK_OVERLAY(overlay), nativeLayer_, FALSE);
    gtk_window_set_child(GTK_WINDOW(window_gtk_), overlay);
    // The canvas covers the window with pixels of its own. Under it, the theme's background would be
    // painted first into every frame, and GTK's Cairo renderer then blends the canvas into it where
    // into a cleared frame it copies the canvas as it is.
    static GtkCssProvider* const bare = [] {
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, "window.skora-canvas-window { background: none; }", -1);
        gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        return provider;
    }();
    (void)bare;
    gtk_widget_add_css_class(window_gtk_, "skora-canvas-window");

    g_signal_connect(canvas_, "notify::scale-factor", G_CALLBACK(&GtkWindowHost::scaleChanged), this);
    g_signal_connect(window_gtk_, "notify::is-active", G_CALLBACK(&GtkWindowHost::activeChanged), this);
    g_signal_connect(window_gtk_, "map", G_CALLBACK(&GtkWindowHost::mapped), this);
    g_signal_connect(window_gtk_, "unmap", G_CALLBACK(&GtkWindowHost::unmapped), this);
    g_signal_connect(window_gtk_, "close-request", G_CALLBACK(&GtkWindowHost::closeRequested), this);

    webLayer_ = std::make_unique<WebLayer>(GTK_FIXED(nativeLayer_), *window_);
    webLayer_->install();
    ui::Pasteboard::setWriter([widget = window_gtk_](const std::string& text) {
        gdk_clipboard_set_text(gtk_widget_get_clipboard(widget), text.c_str());
    });
    // A web view that moved, faded, hid or left the tree marked its area, so every change that
    // concerns a page comes through here.
    window_->setRedrawHandler([this](const std::vector<ui::Rect>& dirty) {
        redraw(dirty);
        webLayer_->update();
    });
    input_ = std::make_unique<GtkInput>(window_, canvas_, window_gtk_);
    picker_ = std::make_shared<GtkImagePicker>(GTK_WINDOW(window_gtk_));
    ui::ImagePicker::setShared(picker_);
    updateScale();
    ui::FrameClock::shared().setSource(this);
}

GtkWindowHost::~GtkWindowHost() {
    if (ui::FrameClock::shared().source() == this) ui::FrameClock::shared().setSource(nullptr);
    stop();
    picker_->dismiss();
    if (&ui::ImagePicker::shared() == picker_.get()) ui::ImagePicker::setShared(nullptr);
    window_->setRedrawHandler(nullptr);
    ui::Pasteboard::setWriter(nullptr);
    webLayer_.reset();
    input_.reset();
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_gtk_)); surface && stateHandler_)
        g_signal_handler_disconnect(surface, stateHandler_);
    g_signal_handlers_disconnect_by_data(window_gtk_, this);
    g_signal_handlers_disconnect_by_data(canvas_, this);
    gtk_window_destroy(GTK_WINDOW(window_gtk_));
    g_object_unref(window_gtk_);
    tiles_.reset();
}

void GtkWindowHost::updateScale() {
    double scale = gtk_widget_get_scale_factor(canvas_);
    if (scale <= 0) scale = 1;
    scale_ = scale;
    ui::Screen::setMain(size_, scale_);
    if (store_.resize(size_, scale_)) {
        tiles_->reset(store_.image(), scale_);
        render::SurfacePool::shared().prepare(store_.image()->pixelWidth(), store_.image()->pixelHeight());
        window_->updateIfNeeded();
        pending_.clear();
        redraw({ui::Rect({0, 0}, size_)});
    }
}

void GtkWindowHost::redraw(const std::vector<ui::Rect>& dirty) {
    if (dirty.empty()) return;
    if (background_) {
        pending_.insert(pending_.end(), dirty.begin(), dirty.end());
        // A long stay in the background marks much: one rect then stands for all of it.
        if (pending_.size() > 64) {
            ui::Rect all = pending_.front();
            for (const ui::Rect& r : pending_)
                all = all.united(r);
            pending_.assign(1, all);
        }
        return;
    }
    for (const ui::Rect& r : store_.redraw(*window_, dirty))
        tiles_->invalidate(r);
    gtk_widget_queue_draw(canvas_);
}

std::size_t GtkWindowHost::tilesRefreshed() const {
    return tiles_->lastRefreshed();
}

std::size_t GtkWindowHost::pixelsRefreshed() const {
    return tiles_->lastPixelsRefreshed();
}

std::size_t GtkWindowHost::tileCount() const {
    return tiles_->count();
}

std::size_t GtkWindowHost::framesDrawn() const {
    return tiles_->frames();
}

void GtkWindowHost::start() {
    framesWanted_ = true;
    installFrames();
}

void GtkWindowHost::stop() {
    framesWanted_ = false;
    removeFrames();
}

void GtkWindowHost::installFrames() {
    if (tickCallback_ || unmappedFrames_.active()) return;
    if (gtk_widget_get_mapped(canvas_))
        tickCallback_ = gtk_widget_add_tick_callback(
            canvas_, reinterpret_cast<GtkTickCallback>(&GtkWindowHost::frameTick), this, nullptr);
    else
        unmappedFrames_ = platform::RunLoop::main().every(HiddenFrameInterval, [this] { frame(); });
}

void GtkWindowHost::removeFrames() {
    if (tickCallback_) gtk_widget_remove_tick_callback(canvas_, tickCallback_);
    tickCallback_ = 0;
    unmappedFrames_.cancel();
}

int GtkWindowHost::frameTick(GtkWidget*, void*, void* data) {
    static_cast<GtkWindowHost*>(data)->frame();
    return G_SOURCE_CONTINUE;
}

void GtkWindowHost::frame() {
    ui::FrameClock::shared().tick();
    // Drawn in this frame, not in the loop turn after it.
    window_->updateIfNeeded();
}

void GtkWindowHost::scaleChanged(GtkWidget*, void*, void* data) {
    static_cast<GtkWindowHost*>(data)->updateScale();
}

void GtkWindowHost::show() {
    gtk_window_present(GTK_WINDOW(window_gtk_));
    gtk_widget_grab_focus(canvas_);
    if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_gtk_)); surface && !stateHandler_)
        stateHandler_ =
            g_signal_connect(surface, "notify::state", G_CALLBACK(&GtkWindowHost::surfaceStateChanged), this);
    updateScale();
}

bool GtkWindowHost::isShowing() const {
    if (closed_ || !gtk_widget_get_mapped(window_gtk_)) return false;
    // Mapped comes before the display server has given the surface its size.
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_gtk_));
    return surface && gdk_surface_get_width(surface) >= int(size_.width) &&
           gdk_surface_get_height(surface) >= int(size_.height);
}

void GtkWindowHost::activeChanged(GtkWidget* widget, void*, void* data) {
    auto* self = static_cast<GtkWindowHost*>(data);
    bool active = gtk_window_is_active(GTK_WINDOW(widget));
    if (active == self->active_ || self->closed_) return;
    self->active_ = active;
    tell(active ? ui::kDidBecomeActive : ui::kWillResignActive);
}

void GtkWindowHost::setBackground(bool background) {
    if (background == background_ || closed_) return;
    background_ = background;
    window_->setOnScreen(!background_);
    if (!background_) {
        std::vector<ui::Rect> missed;
        missed.swap(pending_);
        redraw(missed);
    }
    tell(background ? ui::kDidEnterBackground : ui::kWillEnterForeground);
}

void GtkWindowHost::surfaceStateChanged(void* surface, void*, void* data) {
    auto state = gdk_toplevel_get_state(GDK_TOPLEVEL(surface));
    static_cast<GtkWindowHost*>(data)->setBackground((state & GDK_TOPLEVEL_STATE_MINIMIZED) != 0);
}

void GtkWindowHost::mapped(GtkWidget*, void* data) {
    auto* self = static_cast<GtkWindowHost*>(data);
    self->setBackground(false);
    if (self->framesWanted_) {
        self->removeFrames();
        self->installFrames();
    }
}

void GtkWindowHost::unmapped(GtkWidget*, void* data) {
    auto* self = static_cast<GtkWindowHost*>(data);
    self->setBackground(true);
    if (self->framesWanted_) {
        self->removeFrames();
        self->installFrames();
    }
}

int GtkWindowHost::closeRequested(GtkWidget*, void* data) {
    static_cast<GtkWindowHost*>(data)->close();
    // The host owns the window and destroys it when it goes.
    return TRUE;
}

void GtkWindowHost::close() {
    if (closed_) return;
    closed_ = true;
    gtk_widget_set_visible(window_gtk_, FALSE);
    terminate();
}

bool GtkWindowHost::saveScreenshot(const std::string& path) {
    window_->updateIfNeeded();
    if (!pending_.empty()) {
        std::vector<ui::Rect> missed;
        missed.swap(pending_);
        for (const ui::Rect& r : store_.redraw(*window_, missed))
            tiles_->invalidate(r);
    }
    GdkTexture* texture = renderWidget(window_gtk_, scale_);
    if (!texture) {
        platform::log("Screenshot: the window is not shown yet");
        return false;
    }
    bool saved = writeScreenshot(path, [texture](const std::string& file) {
        return bool(gdk_texture_save_to_png(texture, file.c_str()));
    });
    g_object_unref(texture);
    return saved;
}

} // namespace host

// The web engine decides once, by asking whether the display prepares GL, whether its pages are
// composited; without it a page is painted flat and a video in full screen shows black. It
// composites with GL in processes of its own, and with the window's GL turned off (above) it
// hands the window each frame in shared memory, drawn without GL here. So while the window turned
// GL off itself, the engine is told that the display can; otherwise GTK answers. GTK's own calls
// do not come here (it binds its symbols to itself); the program exports this one for the engine.
extern "C" __attribute__((visibility("default"))) gboolean gdk_display_prepare_gl(GdkDisplay* display,
                                                                                  GError** error) {
    if (host::glTurnedOff) return TRUE;
    using PrepareGl = gboolean(GdkDisplay*, GError**);
    static auto* const gtks = reinterpret_cast<PrepareGl*>(::dlsym(RTLD_NEXT, "gdk_display_prepare_gl"));
    return gtks ? gtks(display, error) : FALSE;
}
