#pragma once
// A widget drawn into a texture or a Cairo surface, native widgets inside it included (the window's
// picture, a page's). Inline, so that the web engine's module needs no symbol of the programs that
// load it. Main thread.

#include <cairo.h>
#include <cmath>
#include <gtk/gtk.h>

namespace host {

// The widget's snapshot at a scale (its own size in points times scale); nullptr when it has no
// size or draws nothing. The caller unrefs it.
inline GskRenderNode* widgetNode(GtkWidget* widget, double scale) {
    const int width = gtk_widget_get_width(widget), height = gtk_widget_get_height(widget);
    if (width <= 0 || height <= 0) return nullptr;
    GdkPaintable* paintable = gtk_widget_paintable_new(widget);
    GtkSnapshot* snapshot = gtk_snapshot_new();
    gtk_snapshot_scale(snapshot, float(scale), float(scale));
    gdk_paintable_snapshot(paintable, snapshot, width, height);
    GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
    g_object_unref(paintable);
    return node;
}

// Renders a widget's snapshot to a texture at a scale; nullptr when it has no size or no renderer.
// The caller unrefs it.
inline GdkTexture* renderWidget(GtkWidget* widget, double scale) {
    GtkNative* native = gtk_widget_get_native(widget);
    GskRenderer* renderer = native ? gtk_native_get_renderer(native) : nullptr;
    GskRenderNode* node = renderer ? widgetNode(widget, scale) : nullptr;
    if (!node) return nullptr;
    const graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(gtk_widget_get_width(widget) * scale),
                                                      float(gtk_widget_get_height(widget) * scale));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &bounds);
    gsk_render_node_unref(node);
    return texture;
}

// The node as it would draw without its opacities: the child of each opacity node along the way.
// A new reference.
inline GskRenderNode* withoutOpacity(GskRenderNode* node) {
    switch (gsk_render_node_get_node_type(node)) {
    case GSK_OPACITY_NODE:
        return withoutOpacity(gsk_opacity_node_get_child(node));
    case GSK_TRANSFORM_NODE: {
        GskRenderNode* child = withoutOpacity(gsk_transform_node_get_child(node));
        GskRenderNode* made = gsk_transform_node_new(child, gsk_transform_node_get_transform(node));
        gsk_render_node_unref(child);
        return made;
    }
    case GSK_CLIP_NODE: {
        GskRenderNode* child = withoutOpacity(gsk_clip_node_get_child(node));
        GskRenderNode* made = gsk_clip_node_new(child, gsk_clip_node_get_clip(node));
        gsk_render_node_unref(child);
        return made;
    }
    case GSK_DEBUG_NODE:
        return withoutOpacity(gsk_debug_node_get_child(node));
    default:
        return gsk_render_node_ref(node);
    }
}

// Draws a widget's snapshot at a scale straight into a new ARGB32 image surface, without a texture
// and its copies between, and as it shows at full opacity (a widget keeps its opacity in its
// snapshot); nullptr when it has no size or draws nothing. The caller destroys it.
inline cairo_surface_t* drawWidget(GtkWidget* widget, double scale) {
    GskRenderNode* snapshot = widgetNode(widget, scale);
    if (!snapshot) return nullptr;
    GskRenderNode* node = withoutOpacity(snapshot);
    gsk_render_node_unref(snapshot);
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, int(std::lround(gtk_widget_get_width(widget) * scale)),
        int(std::lround(gtk_widget_get_height(widget) * scale)));
    cairo_t* cr = cairo_create(surface);
    gsk_render_node_draw(node, cr);
    cairo_destroy(cr);
    gsk_render_node_unref(node);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
    cairo_surface_destroy(surface);
    return nullptr;
}

} // namespace host
