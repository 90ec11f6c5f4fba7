#pragma once
// Input from a GTK window to a view tree. The primary button's press, motion and release are one
// finger for the tree's touch dispatcher; the wheel and touchpad scroll the scroll view under the
// pointer (a touchpad lifted while moving decelerates as a released drag does); keys type into the
// focused text through GTK's input method (accents, compose sequences), and Space (when no text
// is being edited) and the media keys are the remote play/pause events; while an alert shows, Escape
// and Enter answer it and no other key reaches the screen under it; otherwise Escape cancels a
// presented screen that has a cancel of its own. Main thread only.

#include "ui/Geometry.hpp"

#include <memory>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _GtkEventController GtkEventController;

namespace ui {
class Window;
class ScrollView;
} // namespace ui

namespace host {

class GtkInput {
public:
    // Pointer events come from canvas, keys from the whole toplevel.
    GtkInput(std::weak_ptr<ui::Window> window, GtkWidget* canvas, GtkWidget* toplevel);
    ~GtkInput();
    GtkInput(const GtkInput&) = delete;
    GtkInput& operator=(const GtkInput&) = delete;

private:
    static void dragBegin(void* gesture, double x, double y, void* self);
    static void dragUpdate(void* gesture, double dx, double dy, void* self);
    static void dragEnd(void* gesture, double dx, double dy, void* self);
    static void dragCancel(void* gesture, void* sequence, void* self);
    static void pointerMoved(void* controller, double x, double y, void* self);
    static int scrolled(void* controller, double dx, double dy, void* self);
    static void decelerate(void* controller, double vx, double vy, void* self);
    static int keyPressed(void* controller, unsigned keyval, unsigned keycode, unsigned state, void* self);
    static void keyReleased(void* controller, unsigned keyval, unsigned keycode, unsigned state, void* self);
    static void committed(GtkIMContext*, const char* text, void* self);
    static void focusLeft(void* controller, void* self);

    void touch(int phase, ui::Point at);
    // The innermost scroll view under the pointer that can move along delta's main axis.
    ui::ScrollView* scrollViewUnderPointer(ui::Point delta) const;
    bool filterKey(void* controller);
    // Escape and Enter answer an alert shown in this window; while one shows it takes every key.
    bool alertKey(unsigned keyval);
    // Escape, with no alert and no text being edited, answers the screen presented on top with its
    // own cancel (a sheet's "Avbryt"); false when it has none.
    bool presentedCancel();

    std::weak_ptr<ui::Window> window_;
    GtkWidget* canvas_;
    GtkWidget* toplevel_;
    GtkIMContext* im_ = nullptr;
    GtkEventController* drag_ = nullptr;
    GtkEventController* motion_ = nullptr;
    GtkEventController* scroll_ = nullptr;
    GtkEventController* keys_ = nullptr;
    GtkEventController* focus_ = nullptr;
    ui::Point dragStart_;
    ui::Point pointer_;
    bool imFocused_ = false;
};

} // namespace host
