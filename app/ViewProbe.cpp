/*
 * Serves the window's view tree to another process over a Unix socket. listen binds the socket
 * path and starts a GIO socket service; each incoming connection gets a heap Connection record and
 * reads one line asynchronously, then lineRead builds the reply through answer and finish writes
 * it, closes the connection and frees the record. answer lists views either from the hit-tested
 * one up to the window or down the whole tree, each line carrying the view's frame in window
 * points.
 */
#include "ViewProbe.hpp"

#include "platform/Log.hpp"
#include "ui/Dump.hpp"
#include "ui/Label.hpp"
#include "ui/TextLayout.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A request is one short line; anything longer is not one of ours.
constexpr gsize MaxRequest = 256;

// Holds one reference to the connection and one to the input stream until finish releases them;
// the window is weak, so a connection still open when the window goes answers an error.
struct Connection {
    GSocketConnection* connection;
    GDataInputStream* input;
    std::weak_ptr<ui::Window> window;
};

void finish(Connection* state, const std::string& reply) {
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(state->connection));
    // The reply is written in one blocking call before the connection closes.
    g_output_stream_write_all(out, reply.data(), reply.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(state->connection), nullptr, nullptr);
    g_object_unref(state->input);
    g_object_unref(state->connection);
    delete state;
}

void lineRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* state = static_cast<Connection*>(data);
    gsize length = 0;
    char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
    std::string reply;
    auto window = state->window.lock();
    // A failed read, end of stream before a line, or a line longer than MaxRequest bytes gets an
    // error reply instead of an answer.
    if (!line || length > MaxRequest)
        reply = "error: no request\n";
    else if (!window)
        reply = "error: no window\n";
    else
        reply = ViewProbe::answer(*window, line);
    g_free(line);
    finish(state, reply);
}

gboolean incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
    auto* state = new Connection{G_SOCKET_CONNECTION(g_object_ref(connection)), nullptr,
                                 *static_cast<std::weak_ptr<ui::Window>*>(data)};
    state->input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    g_data_input_stream_read_line_async(state->input, G_PRIORITY_DEFAULT, nullptr, lineRead, state);
    return TRUE;
}

std::string windowFrame(const ui::View& view, const ui::Window& window) {
    ui::Rect r = view.convertRectTo(view.bounds(), &window);
    char text[96];
    std::snprintf(text, sizeof text, "(%g,%g,%g,%g) ", r.x(), r.y(), r.width(), r.height());
    return text;
}

// " cut" after a label whose text needs more room than its bounds give: wider than a single line
// allows, or taller than its lines' glyphs fit (the leading below the last line may be left out).
std::string textFit(const ui::View& view) {
    const auto* label = dynamic_cast<const ui::Label*>(&view);
    if (!label || label->text().empty()) return {};
    const ui::Size room = label->bounds().size;
    // Half a point of tolerance, so that rounding in layout does not mark a label that fits.
    constexpr double Slack = 0.5;
    ui::TextLayout line(label->text(), label->font(), ui::UnboundedWidth, 1);
    line.setLineHeightMultiple(label->lineHeightMultiple());
    // Leading is the single line's height beyond the font size; it is taken off the needed height,
    // so a 14-point font in a 17-point line leaves 3 points uncounted.
    const double leading = std::max(0.0, line.size().height - label->font().size());
    ui::Size need = line.size();
    // A label of more than one line is measured wrapped at its own width, by characters only when
    // the label wraps so, else by words.
    if (label->numberOfLines() != 1) {
        const auto wrap = label->lineBreakMode() == ui::LineBreakMode::CharWrap ? ui::LineBreakMode::CharWrap
                                                                                : ui::LineBreakMode::WordWrap;
        ui::TextLayout all(label->text(), label->font(), room.width, 0, wrap);
        all.setLineHeightMultiple(label->lineHeightMultiple());
        need = all.size();
    }
    return need.width > room.width + Slack || need.height - leading > room.height + Slack ? " cut" : "";
}

void treeLines(const ui::View& view, const ui::Window& window, int depth, std::string& out) {
    // Each line is the frame, then two spaces per level of depth, then the description and any cut
    // mark.
    out += windowFrame(view, window) + std::string(size_t(depth) * 2, ' ') + ui::describeView(view) +
           textFit(view) + "\n";
    for (const auto& child : view.subviews())
        treeLines(*child, window, depth + 1, out);
}

} // namespace

std::unique_ptr<ViewProbe> ViewProbe::startFromEnvironment(std::shared_ptr<ui::Window> window) {
    const char* path = std::getenv(EnvironmentVariable);
    // An unset or empty variable, or no window, starts no probe; a probe whose listen fails is
    // dropped too.
    if (!path || !*path || !window) return nullptr;
    std::unique_ptr<ViewProbe> probe(new ViewProbe(std::move(window), path));
    if (!probe->listen()) return nullptr;
    return probe;
}

ViewProbe::ViewProbe(std::shared_ptr<ui::Window> window, std::string path)
    : window_(std::move(window))
    , path_(std::move(path)) {}

ViewProbe::~ViewProbe() {
    if (service_) {
        g_socket_service_stop(service_);
        g_socket_listener_close(G_SOCKET_LISTENER(service_));
        g_object_unref(service_);
        // service_ is set only after a successful listen, so the socket file is removed only when
        // it was made.
        unlink(path_.c_str());
    }
}

bool ViewProbe::listen() {
    // Made with no access for others from the start, not narrowed after the bind.
    const mode_t previous = umask(0077);
    GSocketAddress* address = g_unix_socket_address_new(path_.c_str());
    service_ = g_socket_service_new();
    GError* error = nullptr;
    const bool ok = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                  G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, &error);
    umask(previous);
    g_object_unref(address);
    if (!ok) {
        platform::logf("View probe: cannot listen on %s: %s", path_.c_str(), error ? error->message : "?");
        g_clear_error(&error);
        g_object_unref(service_);
        service_ = nullptr;
        return false;
    }
    // The signal's data points into this probe, so the service must stop before the probe goes,
    // which the destructor does.
    g_signal_connect(service_, "incoming", G_CALLBACK(incoming), &window_);
    g_socket_service_start(service_);
    platform::logf("View probe: listening on %s", path_.c_str());
    return true;
}

std::string ViewProbe::answer(ui::Window& window, const std::string& request) {
    std::istringstream words(request);
    std::string verb;
    words >> verb;
    if (verb == "tree") {
        std::string out;
        treeLines(window, window, 0, out);
        return out;
    }
    if (verb == "at") {
        double x = 0, y = 0;
        if (!(words >> x >> y)) return "error: at X Y\n";
        std::string out;
        // Walks from the hit view up through its superviews to the window; when nothing is hit the
        // reply is "nothing".
        for (const ui::View* view = window.hitTest({x, y}); view; view = view->superview())
            out += windowFrame(*view, window) + ui::describeView(*view) + "\n";
        return out.empty() ? "nothing\n" : out;
    }
    return "error: unknown request\n";
}
