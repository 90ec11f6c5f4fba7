#include "mainscreen/timeline/KRNowPlayingArtwork.hpp"

#include "platform/Dispatch.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/NowPlayingCenter.hpp"

#include <cstdint>
#include <filesystem>

namespace {

// The picture last written and its address: publishing it again writes nothing.
std::weak_ptr<const ui::Image> writtenImage;
std::string writtenUrl;
// Counts the pictures handed to the writer: only the newest one's file is published.
std::uint64_t published = 0;

// The PNG of a picture as large as a tablet's timeline page takes tens of milliseconds to make, a
// stall in whatever the screen was doing: it is made and written off the main thread, one at a time
// so that the files' turns keep their order.
platform::OperationQueue& writer() {
    static platform::OperationQueue* queue = new platform::OperationQueue;
    return *queue;
}

// The store's address of the picture's file, or none.
void publishUrl(KRNowPlayingManager& store, const std::string& url) {
    if (!url.empty())
        store.setValue(url, media::nowplaying::ArtworkUrl);
    else
        store.setValue(nullptr, media::nowplaying::ArtworkUrl);
}

// Writes a PNG of the picture into the next file in turn; then, on the main loop, its address is
// the store's unless a newer picture came meanwhile.
void writeArtwork(const ui::ImagePtr& image) {
    // Two files, never the one whose address is out: a desktop that caches pictures by address
    // still sees every new one, and the picture it shows stays whole while the next is written.
    const std::string base = platform::Folders::caches() + "/nowplaying-artwork-";
    const std::string path = base + (writtenUrl == "file://" + base + "0.png" ? "1" : "0") + ".png";
    const std::uint64_t asked = ++published;
    writer().add([image, path, asked] {
        std::string url;
        if (image->writePng(path))
            url = "file://" + path;
        else
            platform::logf("Now playing: the artwork could not be written to %s", path.c_str());
        platform::post([image, url, asked] {
            if (asked != published) return;
            writtenImage = image;
            writtenUrl = url;
            KRNowPlayingManager& store = KRNowPlayingManager::sharedManager();
            publishUrl(store, url);
            store.apply();
        });
    });
}

} // namespace

void KRNowPlayingArtwork::publish(const ui::ImagePtr& image) {
    platform::assertMainThread();
    KRNowPlayingManager& store = KRNowPlayingManager::sharedManager();
    if (!image) {
        ++published;
        store.setValue(nullptr, media::nowplaying::Artwork);
        publishUrl(store, {});
        store.apply();
        return;
    }
    store.setValue(platform::Value(std::make_shared<const KRNowPlayingArtwork>(image)),
                   media::nowplaying::Artwork);
    const bool kept = writtenImage.lock() == image && !writtenUrl.empty() &&
                      std::filesystem::exists(writtenUrl.substr(std::string_view("file://").size()));
    if (kept) {
        ++published;
        publishUrl(store, writtenUrl);
    } else {
        // Until the new file is written the desktop keeps the last picture's address.
        writeArtwork(image);
    }
    store.apply();
}
