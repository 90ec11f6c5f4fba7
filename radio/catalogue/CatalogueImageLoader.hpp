#pragma once
// Loads the catalogue's channel logos and wallpapers before the list goes to the screen, off the
// main loop: files first (logo files, the image cache; all at once on the background pool), else
// downloads, a few at a time, each with a time-out. The list is delivered when every image has arrived or
// failed, and never later than DeliveryDeadline after the start; images that arrive after that still reach
// their channels.
//
// Logos stay compressed and wallpapers in the image cache; both decode on demand (gfx::Image), logos to
// QDCachedImage::logoBound(), wallpapers at most at the size the catalogue declared for them.
//
// Thread rules: start() on the main thread; the work runs on the background pool and the HTTP
// client's worker, and every channel is changed on the main thread.

#include "gfx/Image.hpp"
#include "net/HttpResponse.hpp"
#include "platform/RunLoop.hpp"
#include "radio/catalogue/KRChannelInfo.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CatalogueImageLoader : public std::enable_shared_from_this<CatalogueImageLoader> {
public:
    // Downloads at once: enough to overlap the round trips, few enough not to crowd out the stream
    // and the on-air requests on a phone connection.
    static constexpr int MaxConcurrent = 6;
    // Seconds for one image's download (on top of the client's connect time-out).
    static constexpr double FetchTimeout = 10;
    // Seconds after the start at which the list goes to the screen whatever is still loading: the
    // list, not its pictures, is what a listener waits for.
    static constexpr double DeliveryDeadline = 1;
    // A downloaded wallpaper is decoded once, this small, to prove it whole before it is kept:
    // the decoders read every byte whatever the size they produce.
    static constexpr gfx::PixelSize ProofSize{64, 64};

    using Delivered = std::function<void()>;

    // Loads the images the channels name (QDCachedImage::address, KRChannelInfo::wallpaperUrl);
    // `delivered` runs once on the main loop.
    static void start(const KRChannelList& channels, Delivered delivered);

private:
    enum class Kind { Logo, Wallpaper };
    struct Job {
        Kind kind;
        std::shared_ptr<KRChannelInfo> channel;
        std::string url;
    };

    explicit CatalogueImageLoader(Delivered delivered);
    void run(std::vector<Job> jobs);
    void readLocally(const Job& job);
    void startDownloads();
    void fetch(const Job& job);
    void finished(const Job& job, gfx::ImagePtr image, const std::string& failure);
    void deliver();

    // Background pool: the image from its file, nullptr when there is none that decodes.
    static gfx::ImagePtr readLocal(const Job& job);
    // Background pool: the downloaded image, kept on disk when it decodes; nullptr otherwise.
    static gfx::ImagePtr adoptDownload(const Job& job, const std::string& body);

    Delivered delivered_;
    size_t total_ = 0;
    size_t finished_ = 0;
    std::vector<Job> downloads_; // found on no disk, waiting for a download slot
    size_t nextDownload_ = 0;
    int downloading_ = 0;
    platform::TimerHandle deadline_;
};
