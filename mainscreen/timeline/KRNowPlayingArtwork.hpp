#pragma once
// The lock-screen artwork: the picture as the now-playing store's image object, and as a PNG in the
// caches folder for desktops that show it by address, written once per picture off the main thread
// (the address follows once the file is there): publishing the same picture again hands out the
// same file. Main thread only.

#include "platform/Value.hpp"
#include "ui/Image.hpp"

class KRNowPlayingArtwork : public platform::Object {
public:
    explicit KRNowPlayingArtwork(ui::ImagePtr picture)
        : image(std::move(picture)) {}
    const ui::ImagePtr image;

    // Stores the picture (nullptr: removes it) and applies the store.
    static void publish(const ui::ImagePtr& image);
};
