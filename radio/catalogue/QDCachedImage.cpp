/*
 * Loads one channel logo: the address flattens to a file name in the documents folder, and a file
 * already there is decoded and used. Otherwise an http or https address is fetched synchronously.
 * A download becomes the image and the file only after a small proof decode succeeds.
 * setArrivedImage is a separate path: it stores an image delivered from elsewhere and posts
 * LogoArrivedNotification.
 */
#include "radio/catalogue/QDCachedImage.hpp"

#include "net/HttpClient.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/Url.hpp"
#include "ui/Screen.hpp"

namespace {

void removeAll(std::string& text, std::string_view what) {
    // Each search resumes where the last match was, since erase shifts the rest of the text down:
    // removing "." from "a..b" finds index 1 twice and leaves "ab".
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

} // namespace

bool QDCachedImage::isWebAddress(std::string_view url) {
    auto parsed = platform::Url::parse(url);
    return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}

std::string QDCachedImage::flattenedUrl(std::string_view url) {
    std::string name(url);
    removeAll(name, "http://");
    removeAll(name, ".");
    removeAll(name, "/");
    return name;
}

std::optional<std::string> QDCachedImage::pathFor(std::string_view url) {
    const std::string name = flattenedUrl(url);
    if (name.empty()) return std::nullopt;
    return platform::joinPath(platform::Folders::documents(), name);
}

void QDCachedImage::setArrivedImage(gfx::ImagePtr arrived) {
    image = std::move(arrived);
    platform::NotificationCenter::defaultCenter().post(LogoArrivedNotification, this);
}

gfx::PixelSize QDCachedImage::logoBound() {
    return ui::isTablet() ? TabletLogoBound : PhoneLogoBound;
}

gfx::ImagePtr QDCachedImage::decodeLogo(std::string_view bytes) {
    return gfx::Image::decodeOnDemand(std::string(bytes), LogoScale, logoBound());
}

gfx::ImagePtr QDCachedImage::decodeDownloadedLogo(std::string_view bytes) {
    // The decoders read every byte whatever the size they produce: a tiny one proves the file.
    constexpr gfx::PixelSize proofSize{16, 16};
    return gfx::Image::decode(bytes, LogoScale, proofSize) ? decodeLogo(bytes) : nullptr;
}

void QDCachedImage::loadFromUrl(std::string_view url) {
    const auto path = pathFor(url);
    if (!path) return;
    // The file is checked before the address, so a stored file is used even for an address that
    // would not be downloaded, and its bytes get no proof decode.
    if (platform::fileExists(*path)) {
        if (auto bytes = platform::readFile(*path)) image = decodeLogo(*bytes);
        return;
    }
    if (!isWebAddress(url)) {
        platform::log("Logo address refused: only http and https are loaded");
        return;
    }
    net::HttpRequest request;
    request.url = std::string(url);
    const net::HttpResponse response = net::HttpClient::shared().fetch(request);
    if (!response.hasData() || response.body.empty()) return;
    // An error page or a cut-off body would otherwise become the channel's logo for good.
    auto loaded = decodeDownloadedLogo(response.body);
    if (!loaded) {
        platform::log("Logo download is not an image; not kept");
        return;
    }
    image = std::move(loaded);
    platform::writeFileAtomically(*path, response.body);
}
