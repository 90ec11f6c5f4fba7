#pragma once
// A channel logo: fetched once from its address and kept as a file in the documents folder, so that
// later starts read it from disk. A logo file, once written, is used for ever.

#include "gfx/Image.hpp"

#include <optional>
#include <string>
#include <string_view>

class QDCachedImage {
public:
    // The logo; nullptr until loaded, and when loading failed.
    gfx::ImagePtr image;
    // Where the logo comes from, as the catalogue names it; empty when it names none.
    std::string address;

    // Posted on the main thread, with the QDCachedImage as sender, when a logo arrives: the channel
    // list may have gone to the screen before it, so the views that show the channel take it from `image`.
    static constexpr const char* LogoArrivedNotification = "QDCachedImageLogoArrived";
    // Main thread: keeps a logo that arrived and tells the views that show it.
    void setArrivedImage(gfx::ImagePtr arrived);

    // Fills image from the documents folder or, on a miss, from the network (blocking the caller).
    // Only http and https addresses are downloaded; only bytes that decode as an image are kept.
    void loadFromUrl(std::string_view url);
    // The file name for an address: "http://", then every '.' and '/' removed.
    static std::string flattenedUrl(std::string_view url);
    // Logo files hold double-resolution images.
    static constexpr double LogoScale = 2.0;
    // The largest place a logo is drawn, the channel strip's logo box (58 x 34 points on phones,
    // 116 x 68 on tablets), at scale 2: larger logos are scaled down while they decode.
    static constexpr gfx::PixelSize PhoneLogoBound{116, 68};
    static constexpr gfx::PixelSize TabletLogoBound{232, 136};
    // The bound for the main screen.
    static gfx::PixelSize logoBound();

    // The logo file of an address; nullopt for an address that flattens to nothing.
    static std::optional<std::string> pathFor(std::string_view url);
    // A logo file's bytes as the logo image: kept compressed, decoded to logoBound() while it is
    // drawn (gfx::Image's on-demand images), so that a long catalogue costs its files' size.
    static gfx::ImagePtr decodeLogo(std::string_view bytes);
    // A downloaded logo's bytes as the logo image, once a decode proved them whole; nullptr for an
    // error page or a cut-off body, which must not become a logo file.
    static gfx::ImagePtr decodeDownloadedLogo(std::string_view bytes);
    // Only http and https addresses with a host are loaded: the catalogue comes from outside.
    static bool isWebAddress(std::string_view url);
};
