/*
 * Talks to the podcast service and keeps the episode downloads list in step with its file. Every
 * request goes through send, which holds the service weakly and drops answers for a station other
 * than stationId_, the one set by the last index or recent-episodes request. The index answer is
 * also kept a day in the persistent cache and delivered through a posted call that checks the
 * station again. downloadPodcast puts each new download into downloads_ and gives it a listBlock
 * that rewrites the list file; create reads that list and, once per process, first clears
 * leftovers of interrupted writes.
 */
#include "podcasts/KRPodcastService.hpp"

#include "net/HttpClient.hpp"
#include "platform/Dispatch.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "podcasts/KRPodcastDownloadList.hpp"
#include "podcasts/PodcastFileNames.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/store/RNPersistentDataCache.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kIndexLifetime = 86400; // a day
constexpr const char* kImageWidths = "640,130";
constexpr int kItems = 20;
// Room for the few downloads a listener starts in one session.
constexpr std::size_t kDownloadsCapacity = 4;

std::string cacheKey(std::int64_t stationId) {
    return "podcasts://" + std::to_string(stationId);
}

// The error_code overload makes an unreadable path count as missing instead of throwing; an empty
// path is never a file.
bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

std::shared_ptr<KRPodcastService> KRPodcastService::create() {
    // call_once runs the cleanup before the first service of the process reads the list or starts
    // a download, as removeStaleFiles requires.
    static std::once_flag cleaned;
    std::call_once(cleaned, removeStaleFiles);
    auto service = std::make_shared<KRPodcastService>();
    service->loadDownloadInfo();
    return service;
}

KRPodcastService::KRPodcastService() = default;

KRPodcastService::~KRPodcastService() {
    for (auto& request : requests_)
        request.cancel();
    for (const auto& load : thumbnailLoads_)
        load->cancel();
}

std::string KRPodcastService::downloadListFile() {
    return platform::joinPath(platform::Folders::documents(), ListFileName);
}

std::string KRPodcastService::episodesFolder() {
    return platform::joinPath(platform::Folders::documents(), EpisodesFolderName);
}

void KRPodcastService::send(platform::Dictionary parameters, std::int64_t stationId, Answer answer) {
    platform::assertMainThread();
    net::HttpRequest request;
    request.url =
        platform::resolveUrl(platform::Settings::shared().get(platform::setting::WebHost), ServicePath);
    request.parameters = std::move(parameters);
    request.cachePolicy = net::CachePolicy::ReloadIgnoringCache;
    // Handles of finished requests are pruned first, so requests_ holds only those still running
    // plus the new one.
    std::erase_if(requests_, [](const net::RequestHandle& handle) { return !handle.active(); });
    std::weak_ptr<KRPodcastService> weak = weak_from_this();
    requests_.push_back(net::HttpClient::shared().get(
        std::move(request), [weak, stationId, answer = std::move(answer)](const net::HttpResponse& response) {
            // Locking before anything else keeps answer, which may capture a raw this, from
            // running after the service has gone.
            auto self = weak.lock();
            if (!self) return;
            if (!response.ok()) {
                platform::logf("Podcast request timed out or failed: %s", response.error.c_str());
                return;
            }
            if (!response.hasData()) return; // the client has logged "HTTP Code = %d"
            // stationId was captured when the request was sent and stationId_ may have moved on
            // since: a request for station 5 answered after the index of station 7 was asked for
            // is dropped.
            if (stationId != self->stationId_) {
                platform::logf("Podcast answer for station %lld dropped: station %lld is shown now",
                               static_cast<long long>(stationId), static_cast<long long>(self->stationId_));
                return;
            }
            answer(response.body);
        }));
}

void KRPodcastService::requestPodcastIndex(IndexBlock completion, std::int64_t stationId) {
    platform::assertMainThread();
    // Set before any answer can arrive, so answers still pending for the previous station are
    // dropped from here on.
    stationId_ = stationId;
    auto cache = RNPersistentDataCache::sharedCache();
    const std::string key = cacheKey(stationId);
    // With a completion only an unexpired entry is used; without one any cached copy serves, since
    // parsing it fills channels() and nothing is delivered.
    auto cached = completion ? cache->dataForKeyIfNotExpired(key) : cache->dataForKey(key);
    if (cached) {
        auto programmes = parsePodcastIndex(
            std::string_view(reinterpret_cast<const char*>(cached->data()), cached->size()));
        // A cached body that parses to no programmes falls through to the network instead of being
        // delivered.
        if (!programmes.empty()) {
            deliverIndex(std::move(programmes), stationId, std::move(completion));
            return;
        }
    }
    send({{"method", "Podcasts"}, {"imagewidth", kImageWidths}, {"stationid", stationId}}, stationId,
         [this, stationId, key, completion = std::move(completion)](const std::string& body) {
             auto programmes = parsePodcastIndex(body);
             // The body is cached for a day whether or not it held programmes; a later read of an
             // empty one goes to the network again through the check above.
             RNPersistentDataCache::sharedCache()->cacheData(
                 platform::Bytes(body.begin(), body.end()), key,
                 platform::Moment{platform::RunLoop::main().now() + kIndexLifetime});
             deliverIndex(std::move(programmes), stationId, completion);
         });
}

void KRPodcastService::deliverIndex(KRPodcastChannelList programmes, std::int64_t stationId,
                                    IndexBlock completion) {
    if (!completion) return;
    // Posted, so that an index from the cache arrives the way one from the network does.
    std::weak_ptr<KRPodcastService> weak = weak_from_this();
    platform::post([weak, stationId, programmes = std::move(programmes), completion] {
        auto self = weak.lock();
        if (!self) return;
        // The station is checked again at delivery, because another index may have been asked for
        // between posting and running.
        if (stationId != self->stationId_) {
            platform::logf("Podcast index of station %lld dropped: station %lld is shown now",
                           static_cast<long long>(stationId), static_cast<long long>(self->stationId_));
            return;
        }
        completion(programmes);
    });
}

void KRPodcastService::loadThumbnails(const KRPodcastChannelList& programmes, const KRImageBound& bound,
                                      ThumbnailBlock arrived) {
    platform::assertMainThread();
    // Loads of an earlier call are cancelled first, so only the latest grid's thumbnails are
    // waiting.
    for (const auto& load : thumbnailLoads_)
        load->cancel();
    thumbnailLoads_.clear();
    // Programmes may share a picture, and loads of neighbours run at once, before either is in the
    // file cache: one load an address, in the grid's order, shown on every programme that names it.
    using Sharers = std::vector<std::weak_ptr<KRPodcastChannel>>;
    std::vector<std::pair<std::string, Sharers>> addresses;
    std::unordered_map<std::string, std::size_t> known;
    for (const auto& programme : programmes) {
        if (!programme || programme->thumbUrl.empty()) continue;
        // Example: programmes A, B, C where A and C name address x and B names y give addresses
        // [(x, [A, C]), (y, [B])]: two loads, and x's image is set on A and C with arrived called
        // for each.
        auto [at, added] = known.try_emplace(programme->thumbUrl, addresses.size());
        if (added) addresses.emplace_back(programme->thumbUrl, Sharers{});
        addresses[at->second].second.push_back(programme);
    }
    thumbnailLoads_.reserve(addresses.size());
    for (auto& [address, sharers] : addresses) {
        thumbnailLoads_.push_back(KRImageQ::queueImageFromUrl(
            address, bound, [sharers = std::move(sharers), arrived](const ui::ImagePtr& image) {
                if (!image) return;
                for (const auto& weak : sharers) {
                    auto shown = weak.lock();
                    if (!shown) continue;
                    shown->thumb = image;
                    if (arrived) arrived(shown);
                }
            }));
    }
}

void KRPodcastService::requestPodcastsForChannel(const std::shared_ptr<KRPodcastChannel>& programme,
                                                 std::function<void()> completion) {
    platform::assertMainThread();
    if (!programme) return;
    // The answer is checked against stationId_ as it is now, so it is dropped if another station
    // is asked for before it arrives; the capture holds the programme until then.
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
    platform::assertMainThread();
    stationId_ = stationId;
    send({{"method", "PodcastItems"},
          {"imagewidth", kImageWidths},
          {"stationid", stationId},
          {"items", kItems}},
         stationId, [completion = std::move(completion)](const std::string& body) {
             auto document = platform::Value::fromJson(body);
             // A body that is not JSON or not an array still calls completion, with an empty list.
             auto episodes = document && document->isArray() ? parseEpisodeArray(document->array(), nullptr)
                                                             : KRPodcastItemList{};
             if (completion) completion(episodes);
         });
}

// Addresses are compared without passwords on both sides, as the list file stores them that way,
// so a reread entry still matches the address an episode carries.
std::string KRPodcastService::targetPathFor(const std::string& remoteUrl) const {
    // The same episode downloaded again shares its file; another episode with the same file name gets
    // a name of its own instead of replacing the first one's file. A file that no download of the list
    // claims is one whose list entry was lost (the app stopped between the two): it is taken over
    // rather than kept beside a second copy.
    if (downloads_)
        for (const auto& download : *downloads_)
            if (platform::addressWithoutPassword(download->remoteUrl) ==
                    platform::addressWithoutPassword(remoteUrl) &&
                !download->targetPath.empty())
                return download->targetPath;
    return podcasts::unusedPath(
        episodesFolder(), podcasts::episodeFileName(remoteUrl), [this](const std::string& path) {
            return downloads_ &&
                   std::any_of(downloads_->begin(), downloads_->end(),
                               [&](const auto& download) { return download->targetPath == path; });
        });
}

std::shared_ptr<KRPodcastDownload>
KRPodcastService::downloadPodcast(const KRPodcastItem& episode,
                                  KRPodcastDownload::ProgressBlock progressUpdate,
                                  KRPodcastDownload::SuccessBlock completion) {
    platform::assertMainThread();
    auto download = std::make_shared<KRPodcastDownload>();
    download->title = episode.title;
    download->channelName = episode.channelName;
    download->imageUrl = episode.imageUrl;
    download->date = episode.date;
    download->remoteUrl = episode.url;
    download->progressBlock = std::move(progressUpdate);
    download->successBlock = std::move(completion);
    download->targetPath = targetPathFor(episode.url);
    // Held weakly: a download that outlives the service finishes without writing the list.
    download->listBlock = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->storeDownloadInfo();
    };
    if (!downloads_) {
        downloads_.emplace();
        downloads_->reserve(kDownloadsCapacity);
    }
    // Added before the transfer starts, so the list that listBlock writes on completion includes
    // this download.
    downloads_->push_back(download);
    download->beginDownload();
    return download;
}

namespace {

// name is stem + "." + six characters of mkstemp's alphabet + suffix.
bool isTemporaryOf(const std::string& name, std::string_view suffix, std::string_view stem = {}) {
    // For "ep.mp3.a1B2c3.part" with suffix ".part" and no stem: size 18, random = 18 - 5 - 6 = 7,
    // name[6] is the dot and positions 7 to 12 must be letters or digits. With no stem the extra 1
    // requires a character before the dot, which also keeps random - 1 from wrapping.
    constexpr std::size_t kRandom = 6;
    if (name.size() < stem.size() + 1 + kRandom + suffix.size() + (stem.empty() ? 1 : 0)) return false;
    if (!name.starts_with(stem) || !name.ends_with(suffix)) return false;
    const std::size_t random = name.size() - suffix.size() - kRandom;
    // With a stem the dot must sit right after it, so "poddownloads.plist.Ab12Cd" matches but a
    // longer name that merely starts with the stem does not.
    if (name[random - 1] != '.' || (!stem.empty() && random - 1 != stem.size())) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(random),
                       name.begin() + static_cast<std::ptrdiff_t>(random + kRandom),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

void KRPodcastService::removeStaleFiles() {
    constexpr std::string_view leftBy = "a download or list write that did not finish";
    // Part files are looked for in the episodes folder, list temporaries in the documents folder
    // where write() creates them beside the list.
    platform::removeLeftovers(
        episodesFolder(), platform::LeftoverKind::File,
        [](const std::string& name) { return isTemporaryOf(name, ".part"); }, leftBy);
    platform::removeLeftovers(
        platform::Folders::documents(), platform::LeftoverKind::File,
        [](const std::string& name) { return isTemporaryOf(name, "", ListFileName); }, leftBy);
}

bool KRPodcastService::isDownloadedFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path file = fs::canonical(path, error);
    // canonical resolves links and fails for a missing file, which is refused here.
    if (error || !fs::is_regular_file(file, error)) return false;
    const fs::path documents = fs::canonical(platform::Folders::documents(), error);
    if (error) return false;
    // Component-wise prefix test: the file is inside only if every component of the documents path
    // starts its path, so a sibling folder whose name merely begins the same way is not inside.
    const auto [inside, unused] = std::mismatch(documents.begin(), documents.end(), file.begin(), file.end());
    if (inside != documents.end()) return false;
    // The list is read from disk on each call rather than from a service's downloads_, as this
    // method is static.
    auto listed = KRPodcastDownloadList(downloadListFile(), platform::Folders::documents()).read();
    if (!listed) return false;
    return std::any_of(listed->begin(), listed->end(), [&](const auto& download) {
        std::error_code ignored;
        return fs::canonical(download->targetPath, ignored) == file;
    });
}

void KRPodcastService::storeDownloadInfo() {
    platform::assertMainThread();
    // With no downloads_ an empty list is written, replacing the file; write() leaves out
    // unfinished downloads.
    KRPodcastDownloadList(downloadListFile(), platform::Folders::documents())
        .write(downloads_.value_or(Downloads{}));
}

void KRPodcastService::loadDownloadInfo() {
    platform::assertMainThread();
    auto read = KRPodcastDownloadList(downloadListFile(), platform::Folders::documents()).read();
    if (!read) return;
    // Once the file was read downloads_ is present, even if every entry is dropped below.
    downloads_.emplace();
    for (auto& download : *read) {
        if (!download->date) download->date = platform::Moment{platform::RunLoop::main().now()};
        // Entries whose file is gone are dropped here, as read() leaves that to its caller.
        if (fileExists(download->targetPath)) downloads_->push_back(std::move(download));
    }
}
