#include "mainscreen/timeline/KRNowPlayingArtwork.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/NowPlayingCenter.hpp"

#include <filesystem>

namespace {

// Two files in turn: a desktop that caches pictures by address still sees every new one.
constexpr unsigned ArtworkFiles = 2;

// The picture last written and its address: publishing it again writes nothing.
std::weak_ptr<const ui::Image> writtenImage;
std::string writtenUrl;

// A PNG of the picture, in two files in turn.
std::optional<std::string> writeArtwork(const ui::Image& image) {
    static unsigned turn = 0;
    const std::string path =
        platform::Folders::caches() + "/nowplaying-artwork-" + std::to_string(turn++ % ArtworkFiles) + ".png";
    if (!image.writePng(path)) {
        platform::logf("Now playing: the artwork could not be written to %s", path.c_str());
        return std::nullopt;
    }
    return "file://" + path;
}

} // namespace

void KRNowPlayingArtwork::publish(const ui::ImagePtr& image) {
    platform::assertMainThread();
    KRNowPlayingManager& store = KRNowPlayingManager::sharedManager();
    if (!image) {
        store.setValue(nullptr, media::nowplaying::Artwork);
        store.setValue(nullptr, media::nowplaying::ArtworkUrl);
        store.apply();
        return;
    }
    store.setValue(platform::Value(std::make_shared<const KRNowPlayingArtwork>(image)),
                   media::nowplaying::Artwork);
    const bool kept = writtenImage.lock() == image && !writtenUrl.empty() &&
                      std::filesystem::exists(writtenUrl.substr(std::string_view("file://").size()));
    if (!kept) {
        writtenImage = image;
        writtenUrl = writeArtwork(*image).value_or("");
    }
    if (!writtenUrl.empty())
        store.setValue(writtenUrl, media::nowplaying::ArtworkUrl);
    else
        store.setValue(nullptr, media::nowplaying::ArtworkUrl);
    store.apply();
}
