#pragma once
// A widget drawn into a texture, native widgets inside it included (the window's picture, a page's).
// Inline, so that the web engine's module needs no symbol of the programs that load it. Main thread.

#include <gtk/gtk.h>

namespace host {

// Renders a widget's snapshot to a texture at a scale (the widget's own size in points times scale);
// nullptr when it has no size or no renderer. The caller unrefs it.
inline GdkTexture* renderWidget(GtkWidget* widget, double scale) {
    const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    if (width <= 0 || height <= 0 || !renderer) return nullptr;
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gtk_snapshot_scale(snapshot, float(scale), float(scale));
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    if (!node) return nullptr;
    graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(width * scale), float(height * scale));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    gsk_render_node_unref(node);
    return texture;
}

} // namespace host
