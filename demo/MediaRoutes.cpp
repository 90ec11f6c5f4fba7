// The broadcaster's media: artwork, audio files, the small web pages its documents link to, and the
// live streams.

#include "demo/DemoNames.hpp"
#include "demo/DemoService.hpp"
#include "demo/PopupPages.hpp"
#include "demo/RequestParams.hpp"

#include <chrono>
#include <cstdlib>
#include <httplib.h>
#include <thread>

namespace demo {

namespace {

// Enough for a few seconds of audio per write, so a listener catching up is served in few calls.
constexpr size_t kMaxBytesPerWrite = 64 * 1024;
// How long a listener waits for the next frames before the server looks at its own state again.
constexpr std::chrono::milliseconds kListenerWait{250};

void sendBytes(httplib::Response& res, const std::shared_ptr<const std::vector<std::uint8_t>>& bytes,
               const char* type) {
    res.set_content(reinterpret_cast<const char*>(bytes->data()), bytes->size(), type);
}

void page(DemoService& service, const httplib::Request& req, httplib::Response& res, bool partner) {
    const std::string kind = req.matches[1].str(), name = req.matches[2].str();
    // With a positive configured delay, each page request is held that long before it is answered.
    if (const double delay = service.config().pageDelaySeconds; delay > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    // The popup's pages: the channel's navigation pages and the episodes' info pages.
    std::optional<std::string> popup;
    // The channel comes from the query with atoi, so a missing or non-numeric value becomes 0.
    if (kind == "navigation")
        popup = navigationPage(name, std::atoi(req.get_param_value("channel").c_str()), service.links(),
                               service.now(), partner);
    else if (kind == "episode")
        popup = episodePage(name, service.links());
    // A page the popup builders recognise is sent as is; any other kind or name gets the generic
    // page below.
    if (popup) return res.set_content(*popup, "text/html; charset=utf-8");
    // The name comes from the route pattern, which allows only lowercase letters, digits and
    // hyphens up to 96 characters.
    std::string title = readableName(req.matches[2].str());
    res.set_content(
        "<!doctype html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width\"><title>" +
            title +
            "</title></head>\n<body style=\"font-family:sans-serif;background:#1d2b3a;color:#fff\">"
            "<h1>" +
            title + "</h1><p>Skora</p></body></html>\n",
        "text/html; charset=utf-8");
}

void listen(const std::shared_ptr<LiveStream>& stream, httplib::Response& res) {
    // Held in a shared pointer because the provider lambda outlives this function and is called
    // once for every chunk.
    auto cursor = std::make_shared<LiveStream::Cursor>();
    stream->attach(*cursor);
    res.set_header("Cache-Control", "no-cache, no-store");
    res.set_chunked_content_provider(
        stream->contentType(),
        [stream, cursor](size_t, httplib::DataSink& sink) {
            std::vector<LiveStream::FramePtr> frames;
            // Waits at most kListenerWait. Returning true with no frames keeps the connection
            // open, and the server calls the provider again.
            stream->read(*cursor, frames, kMaxBytesPerWrite, kListenerWait);
            for (const auto& frame : frames)
                if (!sink.write(reinterpret_cast<const char*>(frame->data()), frame->size())) return false;
            return true;
        },
        [stream](bool) { stream->detach(); });
}

} // namespace

void installPageRoutes(httplib::Server& server, DemoService& service, bool partner) {
    server.Get(R"(/demo/pages/([a-z]+)/([a-z0-9-]{1,96})\.html)",
               [&service, partner](const httplib::Request& req, httplib::Response& res) {
                   page(service, req, res, partner);
               });
}

void installMediaRoutes(httplib::Server& server, DemoService& service) {
    server.Get(R"(/demo/artwork/(.+))", [&service](const httplib::Request& req, httplib::Response& res) {
        // A path that does not parse, or an image the artwork service cannot produce, ends in the
        // 404.
        auto request = ArtworkRequest::parse(req.matches[1].str());
        auto bytes = request ? service.artwork().image(*request) : nullptr;
        if (!bytes) return sendText(res, 404, "no such picture");
        sendBytes(res, bytes, request->format == "png" ? "image/png" : "image/jpeg");
    });
    // Clips and episodes: /demo/audio/<name>.<ext> and /demo/episodes/<name>.<ext>.
    for (bool episodes : {false, true})
        server.Get(episodes ? R"(/demo/episodes/([a-z0-9-]+)\.([a-z0-9]+))"
                            : R"(/demo/audio/([a-z0-9-]+)\.([a-z0-9]+))",
                   [&service, episodes](const httplib::Request& req, httplib::Response& res) {
                       auto& clips = service.clips();
                       auto name = req.matches[1].str();
                       // The extension must equal the clip store's single format; otherwise no
                       // lookup is made.
                       auto bytes = req.matches[2].str() != clips.extension() ? nullptr
                                    : episodes                                ? clips.episode(name)
                                                                              : clips.clip(name);
                       if (!bytes) return sendText(res, 404, "no such audio file");
                       sendBytes(res, bytes, clips.contentType());
                   });
    installPageRoutes(server, service, false);
    server.Get(std::string("/") + VideoPath, [&service](const httplib::Request&, httplib::Response& res) {
        auto video = service.video();
        if (!video) return sendText(res, 404, "no video in this build");
        sendBytes(res, video, "video/webm");
    });
    server.Get(R"(/live/([a-z0-9-]+)\.(aac|mp3))",
               [&service](const httplib::Request& req, httplib::Response& res) {
                   // The name and format come from the route pattern; an unknown channel gives
                   // null.
                   auto stream = service.stream(req.matches[1].str(), req.matches[2].str());
                   if (!stream) return sendText(res, 404, "no such stream");
                   listen(stream, res);
               });
}

} // namespace demo
