#pragma once
// A GTK 4 window that hosts a view tree. GTK runs on the GLib main context that the production run
// loop drives, so views, models and the window share one thread and one loop.
//
// The window's content is an overlay: its main child draws the tree from retained pixels (the tree's
// update pass redraws only what changed, then the child hands GTK only the tiles of the pixels that
// changed, at the monitor's scale; while the window is minimised or hidden nothing is drawn, and
// what changed meanwhile is drawn when it comes back);
// its overlay child, the native layer, is a GtkFixed where native widgets (web views) sit at point
// coordinates over the drawn tree; web views made while the host lives get their pages there, kept
// in step with their views after every update pass. Pointer, wheel and keys go to the tree (GtkInput); focus,
// hiding and closing become the lifecycle notifications. While something moves, the canvas's frame
// clock makes the frames (a tick callback), each laid out and drawn in the frame it belongs to;
// with nothing moving no tick callback is installed. Main thread only.

#include "host/Host.hpp"
#include "platform/RunLoop.hpp"
#include "render/BackingStore.hpp"
#include "ui/FrameClock.hpp"

#include <memory>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace host {

class CanvasTiles;
class GtkImagePicker;
class GtkInput;
class WebLayer;

class GtkWindowHost : public Host, private ui::FrameClock::Source {
public:
    // A wheel notch scrolls this many points, about three lines of text.
    static constexpr double WheelStep = 48;
    // The frames while the window is not mapped: nothing shows them, and motions follow the clock,
    // not the count of frames, so they only have to reach their ends (and their completions run)
    // a little after the time.
    static constexpr double HiddenFrameInterval = 0.25;

    // Opens the display once for the process, trying again a few times a moment apart; false when
    // it does not open. Writes the process's environment: call it before the process starts threads.
    static bool initialize();

    explicit GtkWindowHost(ui::Size size = PhoneSize, const std::string& title = "Skora");
    ~GtkWindowHost() override;
    GtkWindowHost(const GtkWindowHost&) = delete;
    GtkWindowHost& operator=(const GtkWindowHost&) = delete;

    double scale() const override { return scale_; }
    void show() override;
    bool isShowing() const override;
    // A snapshot of the whole GTK window at its scale, native widgets included.
    bool saveScreenshot(const std::string& path) override;
    // As the window's close button: terminate, then the window goes away.
    void close() override;

    GtkWidget* gtkWindow() const { return window_gtk_; }
    // Where native widgets go, placed with gtk_fixed_put at point coordinates of the window.
    GtkWidget* nativeLayer() const { return nativeLayer_; }
    // The widget that draws the tree and takes its input.
    GtkWidget* canvas() const { return canvas_; }
    // The retained pixels (for tests that compare them with a plain rendering).
    const render::BackingStore& backingStore() const { return store_; }
    // How many tiles of the pixels the last frame handed to GTK anew, and how many there are; the
    // device pixels the last frame handed anew (tiles and the patches of small changes).
    std::size_t tilesRefreshed() const;
    std::size_t tileCount() const;
    std::size_t pixelsRefreshed() const;
    std::size_t framesDrawn() const;

private:
    static void scaleChanged(GtkWidget*, void*, void* self);
    static void activeChanged(GtkWidget*, void*, void* self);
    static void surfaceStateChanged(void* surface, void*, void* self);
    static void mapped(GtkWidget*, void* self);
    static void unmapped(GtkWidget*, void* self);
    static int closeRequested(GtkWidget*, void* self);
    void updateScale();
    void setBackground(bool background);
    // Redraws the retained pixels inside dirty and hands the tiles under them to GTK; while the
    // window is in the background only keeps the rects.
    void redraw(const std::vector<ui::Rect>& dirty);
    void start() override;
    void stop() override;
    static int frameTick(GtkWidget*, void* frameClock, void* self);
    void frame();
    // The display's frames while the window is mapped; a slow run loop timer while it is not.
    void installFrames();
    void removeFrames();

    GtkWidget* window_gtk_ = nullptr;
    GtkWidget* canvas_ = nullptr;
    GtkWidget* nativeLayer_ = nullptr;
    std::unique_ptr<GtkInput> input_;
    // The desktop's photo and video picker, ui::ImagePicker::shared() while this window lives.
    std::shared_ptr<GtkImagePicker> picker_;
    std::unique_ptr<WebLayer> webLayer_;
    render::BackingStore store_;
    std::unique_ptr<CanvasTiles> tiles_;
    // What changed while nothing was drawn.
    std::vector<ui::Rect> pending_;
    ui::Size size_;
    double scale_ = 1;
    bool active_ = false;
    bool background_ = false;
    bool closed_ = false;
    unsigned long stateHandler_ = 0;
    unsigned tickCallback_ = 0;
    platform::TimerHandle unmappedFrames_;
    bool framesWanted_ = false;
};

} // namespace host
