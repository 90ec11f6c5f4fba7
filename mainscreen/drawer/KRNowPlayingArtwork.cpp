/*
 * Publishes a picture to the shared now-playing store: the image itself under Artwork and, if the
 * PNG write into the caches folder succeeds, that file's URL under ArtworkUrl. A null image clears
 * both keys. Every path ends with apply.
 */
#include "mainscreen/drawer/KRNowPlayingArtwork.hpp"

#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "playback/KRNowPlayingManager.hpp"
#include "playback/NowPlayingCenter.hpp"

namespace {

// Two files in turn: a desktop that caches pictures by address still sees every new one.
constexpr unsigned ArtworkFiles = 2;

} // namespace

void KRNowPlayingArtwork::publish(const ui::ImagePtr& image) {
    KRNowPlayingManager& store = KRNowPlayingManager::sharedManager();
    if (!image) {
        store.setValue(nullptr, media::nowplaying::Artwork);
        store.setValue(nullptr, media::nowplaying::ArtworkUrl);
        store.apply();
        return;
    }
    store.setValue(platform::Value(std::make_shared<const KRNowPlayingArtwork>(image)),
                   media::nowplaying::Artwork);
    // This static counter is shared by all calls, so the file names alternate: -0, -1, -0, and so
    // on.
    static unsigned turn = 0;
    std::string path =
        platform::Folders::caches() + "/nowplaying-artwork-" + std::to_string(turn++ % ArtworkFiles) + ".png";
    if (image->writePng(path)) {
        store.setValue("file://" + path, media::nowplaying::ArtworkUrl);
    } else {
        platform::logf("Now playing: the artwork could not be written to %s", path.c_str());
        // A failed write clears the URL, so it never points at a picture from an earlier call.
        store.setValue(nullptr, media::nowplaying::ArtworkUrl);
    }
    store.apply();
}
