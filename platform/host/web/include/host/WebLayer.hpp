#pragma once
// Puts web pages on screen: every ui::WebView made while a layer is installed gets a page of the web
// engine, a native widget in the window's native layer (a GtkFixed laid over the drawn surface, in
// point coordinates with the view tree's root at its origin). The view tree stays the truth:
// update() moves, sizes, fades and hides each page to match its view. Main thread only; GTK must
// be initialised first.
//
//   host::WebLayer webLayer(nativeLayer, *window); // GtkFixed*, ui::Window
//   webLayer.install();                             // web views made from now on get pages
//   ... once per frame, after layout:  webLayer.update();
//
// A view outside the root's tree (removed, or never added), hidden, or under a hidden ancestor
// hides its page, and so does a screen presented over it (a later subview of the root that fills
// the root); the page goes away with its view. Under such a screen, and while the view fades, the
// page's picture is drawn in its place with the tree instead of the page itself.
//
// The engine is a module of its own, libskora-web.so, loaded from beside the program on a thread of
// its own when the first page is asked for (the screen that asked goes on drawing meanwhile); that
// page is made on the main loop once the module is there, and what its view asked of it before is
// done then, in order. A program in the build tree (a test) takes the module the build made.
// Without it (a clear log line says why) views get no page and stay empty.

#include <functional>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
}

namespace host {

class LayerPage;

class WebLayer {
public:
    WebLayer(GtkFixed* layer, const ui::View& root);
    ~WebLayer(); // uninstalls itself; pages of live views leave the layer with their views
    WebLayer(const WebLayer&) = delete;
    WebLayer& operator=(const WebLayer&) = delete;

    // Makes this layer the engine factory of every web view made from now on.
    void install();
    // Brings every page in step with its view; cheap when nothing changed.
    void update();

    GtkFixed* nativeLayer() const { return layer_; }

    // Hands done, on the main thread, what the engine's pages send as their User-Agent: asked of a
    // short-lived process of ours beside the program (skora-web-agent), which loads the engine's
    // module, so that this process does not. Empty (with a log line) when it cannot tell.
    static void askUserAgent(std::function<void(std::string)> done);

private:
    GtkFixed* layer_;
    const ui::View& root_;
    std::vector<std::weak_ptr<LayerPage>> pages_;
    // Lets a page made once the engine's module has loaded find this layer, as long as it lives.
    std::shared_ptr<WebLayer*> self_ = std::make_shared<WebLayer*>(this);
};

} // namespace host
