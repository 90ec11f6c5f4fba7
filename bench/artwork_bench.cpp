// 200 artwork loads through the image queue, cold: from a loopback server into the image file
// cache, each decoded, every ready block on the main loop. Two modes, so that a peer can fetch the
// same addresses from the same server:
//   bench_artwork serve URLFILE [COUNT]  serves COUNT distinct PNGs on 127.0.0.1, writes their
//                                        addresses to URLFILE (one a line) and runs until killed
//   bench_artwork load URLFILE           loads every address of URLFILE through the queue into a
//                                        fresh app folder; exit 1 when any image is missing
// bench/artwork_vs_curl.sh runs both beside curl --parallel.

#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/images/KRImageQ.hpp"
#include "ui/Image.hpp"

#include <cairo.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int DefaultCount = 200;
constexpr int Side = 300; // pixels: the covers of the timeline
constexpr auto LoadLimit = std::chrono::seconds(120);

// A cover of its own for each index: a gradient and a few bands, some tens of KB as PNG.
std::string cover(int index) {
    auto image = ui::Image::create(Side, Side, 1.0, true);
    cairo_t* cr = cairo_create(image->surface());
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, Side, Side);
    cairo_pattern_add_color_stop_rgb(gradient, 0, (index % 7) / 7.0, 0.3, 0.6);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, (index % 5) / 5.0, 0.2);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    for (int band = 0; band < 12; ++band) {
        cairo_set_source_rgba(cr, (band * 37 + index) % 255 / 255.0, 0.8, (band * 11) % 255 / 255.0, 0.5);
        cairo_arc(cr, (band * 53 + index * 7) % Side, (band * 29 + index * 3) % Side, 20 + band * 4, 0, 6.28);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_mark_dirty(image->surface());
    return image->pngData().value_or(std::string());
}

int serve(const std::string& urlFile, int count) {
    testsupport::TestServer server;
    std::ofstream urls(urlFile);
    for (int i = 0; i < count; ++i) {
        const std::string path = "/art/" + std::to_string(i) + ".png";
        server.route(path, {.body = cover(i), .contentType = "image/png"});
        urls << server.url(path) << "\n";
    }
    urls.close();
    std::printf("%s\n", server.url().c_str());
    std::fflush(stdout);
    for (;;)
        pause();
}

int load(const std::string& urlFile) {
    std::ifstream in(urlFile);
    std::vector<std::string> urls;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) urls.push_back(line);
    if (urls.empty()) return 2;

    std::string root = (std::filesystem::temp_directory_path() / "skora-artwork-XXXXXX").string();
    if (!mkdtemp(root.data())) return 2;
    platform::Folders::setRoot(root);
    platform::LogCapture quiet; // the queue's lines would measure the console
    platform::ScopedManualRunLoop loop;
    size_t answered = 0, images = 0;
    for (const auto& url : urls) {
        KRImageQ::queueImageFromUrl(url, KRImageBound::screenSquare(), [&](const ui::ImagePtr& image) {
            ++answered;
            images += image != nullptr;
        });
    }
    loop->runUntil([&] { return answered == urls.size(); }, LoadLimit);
    KRImageQ::resetSharedQ();
    platform::Folders::setRoot("");
    std::filesystem::remove_all(root);
    if (images != urls.size()) {
        std::fprintf(stderr, "bench_artwork: %zu of %zu images\n", images, urls.size());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "serve")
        return serve(args[1], args.size() > 2 ? std::atoi(args[2].c_str()) : DefaultCount);
    if (args.size() == 2 && args[0] == "load") return load(args[1]);
    std::fprintf(stderr, "usage: bench_artwork serve URLFILE [COUNT] | load URLFILE\n");
    return 2;
}
