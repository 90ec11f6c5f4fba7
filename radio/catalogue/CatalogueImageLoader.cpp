/*
 * Runs one load per catalogue: start() collects a logo job and a wallpaper job for each channel
 * that names them. A self-owning loader then reads each job from disk on the background pool,
 * queues the misses for download and ends each job in finished(). A count of finished jobs against
 * the total triggers delivery, which a deadline timer can bring forward; deliver() empties the
 * block so it runs once. The loader lives only through the shared pointers that its timer and
 * pending tasks capture.
 */
#include "radio/catalogue/CatalogueImageLoader.hpp"

#include "net/HttpClient.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/Url.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/images/KRDiskCache.hpp"

CatalogueImageLoader::CatalogueImageLoader(Delivered delivered)
    : delivered_(std::move(delivered)) {}

void CatalogueImageLoader::start(const KRChannelList& channels, Delivered delivered) {
    std::vector<Job> jobs;
    for (const auto& channel : channels) {
        // A channel gives a logo job only when it has a cached-image object with an address, so
        // finished() can use cachedImage without a check.
        if (channel->cachedImage && !channel->cachedImage->address.empty())
            jobs.push_back({Kind::Logo, channel, channel->cachedImage->address});
        if (!channel->wallpaperUrl.empty()) jobs.push_back({Kind::Wallpaper, channel, channel->wallpaperUrl});
    }
    // Built with new because the constructor is private; this local pointer ends with start(),
    // after run() has handed copies to the timer and the tasks.
    auto loader = std::shared_ptr<CatalogueImageLoader>(new CatalogueImageLoader(std::move(delivered)));
    loader->run(std::move(jobs));
}

void CatalogueImageLoader::run(std::vector<Job> jobs) {
    total_ = jobs.size();
    // With no jobs the block runs at once, inside start(), and the loader is dropped on return.
    if (jobs.empty()) {
        deliver();
        return;
    }
    auto self = shared_from_this();
    deadline_ = platform::RunLoop::main().after(DeliveryDeadline, [self] {
        // Logged only when the list has not already gone out.
        if (self->delivered_)
            platform::logf("Channel list goes out with %zu of %zu images still loading",
                           self->total_ - self->finished_, self->total_);
        self->deliver();
    });
    for (const Job& job : jobs)
        readLocally(job);
}

void CatalogueImageLoader::readLocally(const Job& job) {
    auto self = shared_from_this();
    platform::dispatchBackground([self, job] {
        gfx::ImagePtr image = readLocal(job);
        platform::post([self, job, image] {
            if (image) {
                self->finished(job, image, {});
                return;
            }
            // Misses join the queue in the order their disk reads end, not in catalogue order.
            self->downloads_.push_back(job);
            self->startDownloads();
        });
    });
}

void CatalogueImageLoader::startDownloads() {
    // Example: twelve misses start six downloads; each later finished() call starts the next, as
    // nextDownload_ walks the queue without removing from it.
    while (downloading_ < MaxConcurrent && nextDownload_ < downloads_.size()) {
        ++downloading_;
        fetch(downloads_[nextDownload_++]);
    }
}

void CatalogueImageLoader::fetch(const Job& job) {
    if (!QDCachedImage::isWebAddress(job.url)) {
        // The slot is freed before finished(), whose startDownloads() would otherwise still count
        // it as taken.
        --downloading_;
        finished(job, nullptr, "only http and https addresses are loaded");
        return;
    }
    net::HttpRequest request;
    request.url = job.url;
    request.timeout = FetchTimeout;
    auto self = shared_from_this();
    net::HttpClient::shared().get(request, [self, job](const net::HttpResponse& response) {
        if (!response.hasData() || response.body.empty()) {
            --self->downloading_;
            self->finished(job, nullptr, response.ok() ? "no data" : response.error);
            return;
        }
        // The slot stays taken through the background decode and is freed only when its result is
        // back.
        platform::dispatchBackground([self, job, body = response.body] {
            gfx::ImagePtr image = adoptDownload(job, body);
            platform::post([self, job, image] {
                --self->downloading_;
                self->finished(job, image, image ? "" : "not an image");
            });
        });
    });
}

gfx::ImagePtr CatalogueImageLoader::readLocal(const Job& job) {
    if (job.kind == Kind::Logo) {
        const auto path = QDCachedImage::pathFor(job.url);
        if (!path || !platform::fileExists(*path)) return nullptr;
        auto bytes = platform::readFile(*path);
        return bytes ? QDCachedImage::decodeLogo(*bytes) : nullptr;
    }
    // Only bytes that decoded were kept, so the header is check enough here.
    return gfx::Image::decodeOnDemandFromFile(KRDiskCache::pathForKey(job.url), 1.0,
                                              job.channel->wallpaperSize);
}

gfx::ImagePtr CatalogueImageLoader::adoptDownload(const Job& job, const std::string& body) {
    if (job.kind == Kind::Logo) {
        auto image = QDCachedImage::decodeDownloadedLogo(body);
        // A logo file, once written, is used for ever: only a picture may become one.
        if (image)
            if (auto path = QDCachedImage::pathFor(job.url)) platform::writeFileAtomically(*path, body);
        return image;
    }
    // Decoded once to prove it whole, then read from the image cache whenever the channel is shown:
    // a catalogue of hundreds of channels would otherwise hold every wallpaper's bytes. Kept in
    // memory only when the cache cannot keep it.
    if (!gfx::Image::decode(body, 1.0, ProofSize)) return nullptr;
    KRDiskCache::cacheData(platform::Bytes(body.begin(), body.end()), job.url);
    if (auto image = gfx::Image::decodeOnDemandFromFile(KRDiskCache::pathForKey(job.url), 1.0,
                                                        job.channel->wallpaperSize))
        return image;
    return gfx::Image::decodeOnDemand(body, 1.0, job.channel->wallpaperSize);
}

void CatalogueImageLoader::finished(const Job& job, gfx::ImagePtr image, const std::string& failure) {
    const bool logo = job.kind == Kind::Logo;
    if (!image) {
        platform::logf("%s for %s not loaded from %s: %s", logo ? "Logo" : "Wallpaper",
                       job.channel->channelName.c_str(), platform::loggableAddress(job.url).c_str(),
                       failure.c_str());
    } else if (logo) {
        job.channel->cachedImage->setArrivedImage(std::move(image));
    } else {
        job.channel->backgroundImage = image;
        KRBackgroundSkinManager::sharedManager().setBackground(image, job.channel->channelName);
    }
    ++finished_;
    // Failures count as finished too, so delivery needs no success; after the deadline, deliver()
    // finds no block and does nothing.
    if (finished_ == total_) deliver();
    // A freed slot is refilled here, whether the job ended from disk or from a download.
    startDownloads();
}

void CatalogueImageLoader::deliver() {
    deadline_.cancel();
    if (auto delivered = std::move(delivered_)) {
        // A moved-from std::function is left in an unspecified state, so it is emptied explicitly;
        // clearing it before the call makes any deliver() reached from inside the block do
        // nothing.
        delivered_ = nullptr;
        delivered();
    }
}
