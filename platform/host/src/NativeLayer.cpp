/*
 * Defines a GtkFixed subclass whose contains hook always answers false. The pointer therefore
 * never picks the layer itself, and clicks between its children reach what lies beneath.
 */
#include "NativeLayer.hpp"

#include <gtk/gtk.h>

G_BEGIN_DECLS
#define SKORA_TYPE_NATIVE_LAYER (skora_native_layer_get_type())
G_DECLARE_FINAL_TYPE(SkoraNativeLayer, skora_native_layer, SKORA, NATIVE_LAYER, GtkFixed)
G_END_DECLS

struct _SkoraNativeLayer {
    GtkFixed parent_instance;
};

G_DEFINE_TYPE(SkoraNativeLayer, skora_native_layer, GTK_TYPE_FIXED)

namespace {
gboolean containsNothing(GtkWidget*, double, double) {
    return FALSE;
}
} // namespace

static void skora_native_layer_class_init(SkoraNativeLayerClass* klass) {
    GTK_WIDGET_CLASS(klass)->contains = containsNothing;
}

static void skora_native_layer_init(SkoraNativeLayer*) {}

namespace host {

GtkWidget* newNativeLayer() {
    // The layer starts with no children; callers place widgets in it as in any GtkFixed.
    return GTK_WIDGET(g_object_new(SKORA_TYPE_NATIVE_LAYER, nullptr));
}

} // namespace host
