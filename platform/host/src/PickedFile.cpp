#include "host/PickedFile.hpp"

#include "media/ffmpeg/Dictionary.hpp"
#include "media/ffmpeg/Error.hpp"
#include "media/ffmpeg/Handles.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <gtk/gtk.h>
#include <sys/stat.h>

namespace host {
namespace {

using ui::ImagePicker;

// A picture file larger than this is no photo a listener means to send (and would be read whole).
constexpr off_t kMaxImageBytes = 64 * 1024 * 1024;
// The containers that cameras and phones film into.
constexpr const char* kVideoContainers = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,flv,ogg";
// Containers round their length; a video of the longest allowed length may read a little longer.
constexpr double kDurationSlackSeconds = 0.5;

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};

// Formats beyond PNG and JPEG (GIF, WebP, TIFF, BMP...) through the desktop's image loaders.
ui::ImagePtr decodeWithLoaders(const std::string& path) {
    GError* error = nullptr;
    std::unique_ptr<GdkTexture, GObjectUnref> texture(gdk_texture_new_from_filename(path.c_str(), &error));
    if (!texture) {
        g_clear_error(&error);
        return nullptr;
    }
    const int width = gdk_texture_get_width(texture.get());
    const int height = gdk_texture_get_height(texture.get());
    auto image = ui::Image::create(width, height);
    if (!image) return nullptr;
    cairo_surface_t* surface = image->surface();
    cairo_surface_flush(surface);
    // GDK's default memory layout is Cairo's ARGB32, premultiplied, in native byte order.
    gdk_texture_download(texture.get(), cairo_image_surface_get_data(surface),
                         std::size_t(cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
    return image;
}

ui::ImagePtr decodeImage(const std::string& path, off_t size) {
    if (size > kMaxImageBytes) return nullptr;
    auto bytes = platform::readFile(path);
    if (!bytes) return nullptr;
    if (auto image = ui::Image::decode(*bytes)) return image;
    return decodeWithLoaders(path);
}

// The video's length in seconds, or nothing when the file holds no video.
std::optional<double> probeVideo(const std::string& path) {
    media::ffmpeg::quietLibraryLog();
    AVFormatContext* raw = nullptr;
    // Only this file, read as a film: no playlist or reference inside it may open another file or
    // the network.
    media::ffmpeg::Dictionary options;
    options.set("protocol_whitelist", std::string("file"));
    options.set("format_whitelist", std::string(kVideoContainers));
    if (avformat_open_input(&raw, ("file:" + path).c_str(), nullptr, options.out()) < 0) return std::nullopt;
    media::ffmpeg::Input input(raw);
    if (avformat_find_stream_info(input.get(), nullptr) < 0) return std::nullopt;
    if (av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) < 0) return std::nullopt;
    if (input->duration <= 0) return std::nullopt;
    return double(input->duration) / AV_TIME_BASE;
}

} // namespace

PickedFile readPickedFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        platform::logf("Picker: %s is not a readable file", path.c_str());
        return {std::nullopt, ImagePicker::kUnreadableMessage};
    }
    if (auto image = decodeImage(path, info.st_size)) {
        ImagePicker::Picked picked;
        picked.kind = ImagePicker::Picked::Kind::Image;
        picked.originalImage = std::move(image);
        return {std::move(picked), {}};
    }
    auto seconds = probeVideo(path);
    if (!seconds) {
        platform::logf("Picker: %s is neither a picture nor a video", path.c_str());
        return {std::nullopt, ImagePicker::kUnreadableMessage};
    }
    if (std::uintmax_t(info.st_size) > ImagePicker::kMaxVideoBytes) {
        platform::logf("Picker: video %s of %lld bytes is over the limit", path.c_str(),
                       (long long)info.st_size);
        return {std::nullopt, ImagePicker::kVideoTooLargeMessage};
    }
    if (*seconds > ImagePicker::kMaxVideoSeconds + kDurationSlackSeconds) {
        platform::logf("Picker: video %s of %.1f s is over the limit", path.c_str(), *seconds);
        return {std::nullopt, ImagePicker::kVideoTooLongMessage};
    }
    ImagePicker::Picked picked;
    picked.kind = ImagePicker::Picked::Kind::Movie;
    picked.moviePath = path;
    return {std::move(picked), {}};
}

} // namespace host
