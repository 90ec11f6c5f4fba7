#pragma once
// For window tests only: what the window shows, asked by another process. It exists only when the
// environment variable SKORA_VIEW_PROBE names a socket path (the test's own temporary folder); the
// client then listens there on a Unix socket that only its user may open, reads one request line
// per connection, answers it and closes:
//   "at X Y"  the views that a tap at X, Y (window points) reaches, from the one it lands on up to
//             the window, one line each as ui::describeView writes it, prefixed with the view's
//             frame in window points: "(x,y,w,h) Label frame=... text=..."
//   "tree"    the whole view tree, one line per view, each prefixed with its frame in window points
//             and indented by its depth; a label whose text needs more room than it has (its glyphs
//             are cut or truncated when drawn) ends its line with " cut".
// Anything else answers "error: unknown request". Nothing is ever changed through it. Main thread.

#include "ui/Window.hpp"

#include <memory>
#include <string>

class ViewProbe {
public:
    static constexpr const char* EnvironmentVariable = "SKORA_VIEW_PROBE";

    // Listens when the variable is set; nullptr (with a log line when it failed) otherwise.
    static std::unique_ptr<ViewProbe> startFromEnvironment(std::shared_ptr<ui::Window> window);
    ~ViewProbe();
    ViewProbe(const ViewProbe&) = delete;
    ViewProbe& operator=(const ViewProbe&) = delete;

    // The answer to one request line.
    static std::string answer(ui::Window& window, const std::string& request);

private:
    ViewProbe(std::shared_ptr<ui::Window> window, std::string path);
    bool listen();

    std::weak_ptr<ui::Window> window_;
    std::string path_;
    struct _GSocketService* service_ = nullptr;
};
