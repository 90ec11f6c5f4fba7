/*
 * Turns GTK input on a window into the view tree's touches, scrolls, text edits and remote events.
 * The constructor attaches drag, motion and scroll controllers to the canvas and key and focus
 * controllers to the toplevel, each connected with this as user data that its static callback
 * casts back. pointerMoved keeps the last pointer position, which wheel and deceleration hit-tests
 * start from, while dragBegin keeps the point that later drag offsets are added to. A key press is
 * tried, in order, as a media key, an alert answer, input-method input and finally an editing key;
 * imFocused_ records whether the input method has been told of focus, so focus-in and focus-out
 * are sent once per change.
 */
#include "GtkInput.hpp"

#include "host/GtkWindowHost.hpp"
#include "platform/RunLoop.hpp"
#include "ui/AlertOverlay.hpp"
#include "ui/AppEvents.hpp"
#include "ui/ScrollView.hpp"
#include "ui/TextField.hpp"
#include "ui/Touch.hpp"
#include "ui/Window.hpp"

#include <cmath>
#include <gtk/gtk.h>

namespace host {

GtkInput::GtkInput(std::weak_ptr<ui::Window> window, GtkWidget* canvas, GtkWidget* toplevel)
    : window_(std::move(window))
    , canvas_(canvas)
    , toplevel_(toplevel) {
    GtkGesture* drag = gtk_gesture_drag_new();
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(drag), GDK_BUTTON_PRIMARY);
    g_signal_connect(drag, "drag-begin", G_CALLBACK(&GtkInput::dragBegin), this);
    g_signal_connect(drag, "drag-update", G_CALLBACK(&GtkInput::dragUpdate), this);
    g_signal_connect(drag, "drag-end", G_CALLBACK(&GtkInput::dragEnd), this);
    g_signal_connect(drag, "cancel", G_CALLBACK(&GtkInput::dragCancel), this);
    drag_ = GTK_EVENT_CONTROLLER(drag);
    gtk_widget_add_controller(canvas_, drag_);

    motion_ = gtk_event_controller_motion_new();
    g_signal_connect(motion_, "motion", G_CALLBACK(&GtkInput::pointerMoved), this);
    gtk_widget_add_controller(canvas_, motion_);

    scroll_ = gtk_event_controller_scroll_new(GtkEventControllerScrollFlags(
        GTK_EVENT_CONTROLLER_SCROLL_BOTH_AXES | GTK_EVENT_CONTROLLER_SCROLL_KINETIC));
    g_signal_connect(scroll_, "scroll", G_CALLBACK(&GtkInput::scrolled), this);
    g_signal_connect(scroll_, "decelerate", G_CALLBACK(&GtkInput::decelerate), this);
    gtk_widget_add_controller(canvas_, scroll_);

    im_ = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(im_, canvas_);
    g_signal_connect(im_, "commit", G_CALLBACK(&GtkInput::committed), this);
    keys_ = gtk_event_controller_key_new();
    g_signal_connect(keys_, "key-pressed", G_CALLBACK(&GtkInput::keyPressed), this);
    g_signal_connect(keys_, "key-released", G_CALLBACK(&GtkInput::keyReleased), this);
    gtk_widget_add_controller(toplevel_, keys_);
    focus_ = gtk_event_controller_focus_new();
    g_signal_connect(focus_, "leave", G_CALLBACK(&GtkInput::focusLeft), this);
    gtk_widget_add_controller(toplevel_, focus_);
}

GtkInput::~GtkInput() {
    // Disconnecting first means no commit reaches this object once it is gone, even if the context
    // outlives it.
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_widget(im_, nullptr);
    g_object_unref(im_);
    // The widgets own their controllers; taking them off ends every callback into this object.
    gtk_widget_remove_controller(canvas_, drag_);
    gtk_widget_remove_controller(canvas_, motion_);
    gtk_widget_remove_controller(canvas_, scroll_);
    gtk_widget_remove_controller(toplevel_, keys_);
    gtk_widget_remove_controller(toplevel_, focus_);
}

void GtkInput::touch(int phase, ui::Point at) {
    // With the window gone the touch is dropped.
    auto window = window_.lock();
    if (!window) return;
    ui::Touch t;
    t.phase = static_cast<ui::TouchPhase>(phase);
    t.location = at;
    // The timestamp comes from the run loop's monotonic clock, not from the GTK event.
    t.timestamp = platform::RunLoop::main().monotonic();
    window->sendTouch(t);
}

void GtkInput::dragBegin(void*, double x, double y, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    // drag-update and drag-end report offsets from this point: a begin at (100, 50) followed by an
    // update of (10, -5) sends a touch at (110, 45).
    self->dragStart_ = {x, y};
    gtk_widget_grab_focus(self->canvas_);
    self->touch(int(ui::TouchPhase::Began), {x, y});
}

void GtkInput::dragUpdate(void*, double dx, double dy, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    self->touch(int(ui::TouchPhase::Moved), {self->dragStart_.x + dx, self->dragStart_.y + dy});
}

void GtkInput::dragEnd(void*, double dx, double dy, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    self->touch(int(ui::TouchPhase::Ended), {self->dragStart_.x + dx, self->dragStart_.y + dy});
}

void GtkInput::dragCancel(void*, void*, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    // A cancel carries no position, so the touch ends where it began.
    self->touch(int(ui::TouchPhase::Cancelled), self->dragStart_);
}

void GtkInput::pointerMoved(void*, double x, double y, void* data) {
    static_cast<GtkInput*>(data)->pointer_ = {x, y};
}

ui::ScrollView* GtkInput::scrollViewUnderPointer(ui::Point delta) const {
    auto window = window_.lock();
    if (!window) return nullptr;
    // A tie counts as vertical: a delta of (3, 3) looks for a view that scrolls vertically.
    bool horizontal = std::fabs(delta.x) > std::fabs(delta.y);
    // Walking up from the hit view returns the innermost fitting scroll view first.
    for (ui::View* v = window->hitTest(pointer_); v; v = v->superview()) {
        auto* scroll = dynamic_cast<ui::ScrollView*>(v);
        if (scroll && scroll->isScrollEnabled() &&
            (horizontal ? scroll->canScrollHorizontally() : scroll->canScrollVertically()))
            return scroll;
    }
    return nullptr;
}

int GtkInput::scrolled(void* controller, double dx, double dy, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    // A wheel counts notches, a touchpad points.
    double step =
        gtk_event_controller_scroll_get_unit(GTK_EVENT_CONTROLLER_SCROLL(controller)) == GDK_SCROLL_UNIT_WHEEL
            ? GtkWindowHost::WheelStep
            : 1;
    ui::Point delta{dx * step, dy * step};
    ui::ScrollView* scroll = self->scrollViewUnderPointer(delta);
    // FALSE leaves the event unhandled for GTK.
    if (!scroll) return FALSE;
    scroll->scrollBy(delta);
    return TRUE;
}

void GtkInput::decelerate(void*, double vx, double vy, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    // The velocity's larger component picks the scroll view, as a delta does in scrolled.
    if (ui::ScrollView* scroll = self->scrollViewUnderPointer({vx, vy})) scroll->fling({vx, vy});
}

bool GtkInput::filterKey(void* controller) {
    // Returns true when the input method consumed the key; it also keeps the context's focus in
    // step with whether any text is focused.
    auto focused = ui::EditableText::focused();
    if (!focused) {
        if (imFocused_) {
            gtk_im_context_focus_out(im_);
            imFocused_ = false;
        }
        return false;
    }
    if (!imFocused_) {
        // Resetting before focus-in drops a sequence left unfinished from the previous focus.
        gtk_im_context_reset(im_);
        gtk_im_context_focus_in(im_);
        imFocused_ = true;
    }
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    // Without a current event nothing is filtered.
    return event && gtk_im_context_filter_keypress(im_, event);
}

int GtkInput::keyPressed(void* controller, unsigned keyval, unsigned, unsigned, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    // Media keys act before the alert check, whether or not text is focused.
    switch (keyval) {
    case GDK_KEY_AudioPlay:
        ui::postRemoteEvent(ui::RemoteEvent::TogglePlayPause);
        return TRUE;
    case GDK_KEY_AudioPause:
        ui::postRemoteEvent(ui::RemoteEvent::Pause);
        return TRUE;
    case GDK_KEY_AudioStop:
        ui::postRemoteEvent(ui::RemoteEvent::Stop);
        return TRUE;
    default:
        break;
    }
    if (self->alertKey(keyval)) return TRUE;
    if (self->filterKey(controller)) return TRUE;
    auto focused = ui::EditableText::focused();
    if (!focused) {
        if (keyval == GDK_KEY_Escape) return self->presentedCancel();
        // Space means play/pause only when no text is focused; other keys go unhandled.
        if (keyval != GDK_KEY_space) return FALSE;
        ui::postRemoteEvent(ui::RemoteEvent::TogglePlayPause);
        return TRUE;
    }
    switch (keyval) {
    case GDK_KEY_BackSpace:
        focused->deleteBackward();
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        // A text field gets its return action, while other editable text gets a newline.
        if (auto* field = dynamic_cast<ui::TextField*>(focused.get()))
            field->pressReturn();
        else
            focused->insertText("\n");
        return TRUE;
    case GDK_KEY_Escape:
        focused->resignFirstResponder();
        return TRUE;
    default:
        // Printable characters are not typed here: they arrive through committed once the input
        // method passes them on.
        return FALSE;
    }
}

bool GtkInput::alertKey(unsigned keyval) {
    auto overlay = ui::AlertOverlay::current();
    // An alert whose root view is another window, or any alert once this window is gone, lets the
    // key through.
    if (!overlay || overlay->rootView() != window_.lock().get()) return false;
    // The alert is modal: besides its own answers no key reaches the screen under it.
    if (keyval == GDK_KEY_Escape) overlay->chooseCancel();
    if (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter) overlay->chooseDefault();
    // Every key, answered or not, counts as handled.
    return true;
}

bool GtkInput::presentedCancel() {
    auto window = window_.lock();
    auto root = window ? window->rootViewController() : nullptr;
    if (!root) return false;
    ui::ViewController& shown = root->topmostPresented();
    // The root controller is never cancelled; only a screen presented over it, and only if its
    // cancelPresentation agrees.
    return &shown != root.get() && shown.cancelPresentation();
}

void GtkInput::keyReleased(void* controller, unsigned, unsigned, unsigned, void* data) {
    // Releases also pass through the input method and keep its focus state in step.
    static_cast<GtkInput*>(data)->filterKey(controller);
}

void GtkInput::committed(GtkIMContext*, const char* text, void*) {
    // A null commit inserts an empty string.
    if (auto focused = ui::EditableText::focused()) focused->insertText(text ? text : "");
}

void GtkInput::focusLeft(void*, void* data) {
    auto* self = static_cast<GtkInput*>(data);
    // Focus leaving the toplevel sends focus-out only if focus-in was sent.
    if (!self->imFocused_) return;
    gtk_im_context_focus_out(self->im_);
    self->imFocused_ = false;
}

} // namespace host
