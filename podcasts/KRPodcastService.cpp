#include "podcasts/KRPodcastService.hpp"

#include "net/HttpClient.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/Url.hpp"
#include "podcasts/KRPodcastDownloadList.hpp"
#include "podcasts/PodcastFileNames.hpp"
#include "radio/images/UIImageCached.hpp"
#include "radio/store/RNPersistentDataCache.hpp"

#include <algorithm>
#include <cassert>
#include <filesystem>

namespace {

constexpr double kIndexLifetime = 86400; // a day
constexpr const char* kImageWidths = "640,130";
constexpr int kItems = 20;
// Room for the few downloads a listener starts in one session.
constexpr std::size_t kDownloadsCapacity = 4;

std::string cacheKey(std::int64_t stationId) {
    return "podcasts://" + std::to_string(stationId);
}

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

std::shared_ptr<KRPodcastService> KRPodcastService::create() {
    auto service = std::make_shared<KRPodcastService>();
    service->loadDownloadInfo();
    return service;
}

KRPodcastService::KRPodcastService() = default;

KRPodcastService::~KRPodcastService() {
    for (auto& request : requests_)
        request.cancel();
}

std::string KRPodcastService::downloadListFile() {
    return platform::joinPath(platform::Folders::documents(), ListFileName);
}

std::string KRPodcastService::episodesFolder() {
    return platform::joinPath(platform::Folders::documents(), EpisodesFolderName);
}

void KRPodcastService::send(platform::Dictionary parameters, std::int64_t stationId, Answer answer) {
    assert(platform::isMainThread());
    net::HttpRequest request;
    request.url =
        platform::resolveUrl(platform::Settings::shared().get(platform::setting::WebHost), ServicePath);
    request.parameters = std::move(parameters);
    request.cachePolicy = net::CachePolicy::ReloadIgnoringCache;
    std::erase_if(requests_, [](const net::RequestHandle& handle) { return !handle.active(); });
    std::weak_ptr<KRPodcastService> weak = weak_from_this();
    requests_.push_back(net::HttpClient::shared().get(
        std::move(request), [weak, stationId, answer = std::move(answer)](const net::HttpResponse& response) {
            auto self = weak.lock();
            if (!self) return;
            if (!response.ok()) {
                platform::logf("Podcast request timed out or failed: %s", response.error.c_str());
                return;
            }
            if (!response.hasData()) return; // the client has logged "HTTP Code = %d"
            if (stationId != self->stationId_) {
                platform::logf("Podcast answer for station %lld dropped: station %lld is shown now",
                               static_cast<long long>(stationId), static_cast<long long>(self->stationId_));
                return;
            }
            answer(response.body);
        }));
}

void KRPodcastService::requestPodcastIndex(IndexBlock completion, std::int64_t stationId) {
    stationId_ = stationId;
    auto cache = RNPersistentDataCache::sharedCache();
    const std::string key = cacheKey(stationId);
    auto cached = completion ? cache->dataForKeyIfNotExpired(key) : cache->dataForKey(key);
    if (cached) {
        auto programmes = parsePodcastIndex(
            std::string_view(reinterpret_cast<const char*>(cached->data()), cached->size()));
        if (!programmes.empty()) {
            deliverIndex(std::move(programmes), stationId, std::move(completion));
            return;
        }
    }
    send({{"method", "Podcasts"}, {"imagewidth", kImageWidths}, {"stationid", stationId}}, stationId,
         [this, stationId, key, completion = std::move(completion)](const std::string& body) {
             auto programmes = parsePodcastIndex(body);
             RNPersistentDataCache::sharedCache()->cacheData(
                 platform::Bytes(body.begin(), body.end()), key,
                 platform::Moment{platform::RunLoop::main().now() + kIndexLifetime});
             deliverIndex(std::move(programmes), stationId, completion);
         });
}

void KRPodcastService::deliverIndex(KRPodcastChannelList programmes, std::int64_t stationId,
                                    IndexBlock completion) {
    if (!completion) return;
    // Thumbnails come through the image cache on a background thread; the index is delivered once each
    // is loaded or known to be missing, so the main loop never waits on the network.
    std::weak_ptr<KRPodcastService> weak = weak_from_this();
    platform::dispatchBackground([weak, stationId, programmes = std::move(programmes), completion]() mutable {
        std::vector<ui::ImagePtr> thumbs;
        for (const auto& programme : programmes)
            thumbs.push_back(programme->thumbUrl.empty()
                                 ? nullptr
                                 : UIImageCached::imageFromCachedUrl(programme->thumbUrl));
        platform::post([weak, stationId, programmes = std::move(programmes), thumbs = std::move(thumbs),
                        completion] {
            auto self = weak.lock();
            if (!self) return;
            for (std::size_t i = 0; i < programmes.size(); ++i)
                programmes[i]->thumb = thumbs[i];
            if (stationId != self->stationId_) {
                platform::logf("Podcast index of station %lld dropped: station %lld is shown now",
                               static_cast<long long>(stationId), static_cast<long long>(self->stationId_));
                return;
            }
            completion(programmes);
        });
    });
}

void KRPodcastService::requestPodcastsForChannel(const std::shared_ptr<KRPodcastChannel>& programme,
                                                 std::function<void()> completion) {
    if (!programme) return;
    send({{"method", "Podcast"},
          {"imagewidth", kImageWidths},
          {"id", programme->channelId},
          {"items", kItems}},
         stationId_, [this, programme, completion = std::move(completion)](const std::string& body) {
             programme->items = parsePodcastEpisodes(body, *programme);
             if (completion) completion();
         });
}

void KRPodcastService::requestRecentPodcastsForStation(std::int64_t stationId, EpisodesBlock completion) {
    stationId_ = stationId;
    send({{"method", "PodcastItems"},
          {"imagewidth", kImageWidths},
          {"stationid", stationId},
          {"items", kItems}},
         stationId, [completion = std::move(completion)](const std::string& body) {
             auto document = platform::Value::fromJson(body);
             auto episodes = document && document->isArray() ? parseEpisodeArray(document->array(), nullptr)
                                                             : KRPodcastItemList{};
             if (completion) completion(episodes);
         });
}

std::string KRPodcastService::targetPathFor(const std::string& remoteUrl) const {
    // The same episode downloaded again shares its file; another episode with the same file name gets
    // a name of its own instead of replacing the first one's file.
    if (downloads_)
        for (const auto& download : *downloads_)
            if (download->remoteUrl == remoteUrl && !download->targetPath.empty())
                return download->targetPath;
    return podcasts::unusedPath(
        episodesFolder(), podcasts::episodeFileName(remoteUrl), [this](const std::string& path) {
            if (fileExists(path)) return true;
            return downloads_ &&
                   std::any_of(downloads_->begin(), downloads_->end(),
                               [&](const auto& download) { return download->targetPath == path; });
        });
}

std::shared_ptr<KRPodcastDownload>
KRPodcastService::downloadPodcast(const KRPodcastItem& episode,
                                  KRPodcastDownload::ProgressBlock progressUpdate,
                                  KRPodcastDownload::SuccessBlock completion) {
    auto download = std::make_shared<KRPodcastDownload>();
    download->title = episode.title;
    download->channelName = episode.channelName;
    download->imageUrl = episode.imageUrl;
    download->date = episode.date;
    download->remoteUrl = episode.url;
    download->progressBlock = std::move(progressUpdate);
    download->successBlock = std::move(completion);
    download->targetPath = targetPathFor(episode.url);
    if (!downloads_) {
        downloads_.emplace();
        downloads_->reserve(kDownloadsCapacity);
    }
    downloads_->push_back(download);
    download->beginDownload();
    return download;
}

void KRPodcastService::storeDownloadInfo() {
    KRPodcastDownloadList(downloadListFile(), platform::Folders::documents())
        .write(downloads_.value_or(Downloads{}));
}

void KRPodcastService::loadDownloadInfo() {
    auto read = KRPodcastDownloadList(downloadListFile(), platform::Folders::documents()).read();
    if (!read) return;
    downloads_.emplace();
    for (auto& download : *read) {
        if (!download->date) download->date = platform::Moment{platform::RunLoop::main().now()};
        if (fileExists(download->targetPath)) downloads_->push_back(std::move(download));
    }
}
