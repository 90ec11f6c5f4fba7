/*
 * Builds the service path for a music id, sends one GET through the service's own HTTP client and
 * hands the parsed document to the caller's block. The client is made in the constructor against
 * the given or configured host and lives as long as the service. Each body is read by
 * parseArtistMetadata, which fills a fresh KRArtistMetadata section by section.
 */
#include "radio/artist/KRArtistMetadataService.hpp"

#include "net/HttpClient.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "radio/artist/KRArtistMetadataReading.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <algorithm>

using platform::Value;
using N = NSDictionaryNotNull;

KRArtistMetadataService::KRArtistMetadataService(std::string host) {
    platform::assertMainThread();
    // An explicit host wins; the setting is read only here, so a later change of it does not move
    // an existing service.
    if (host.empty()) host = platform::Settings::shared().get(platform::setting::ArtistHost);
    client_ = std::make_unique<net::HttpClient>(std::move(host));
}

KRArtistMetadataService::~KRArtistMetadataService() {
    platform::assertMainThread();
}

std::string KRArtistMetadataService::pathForMusicId(std::string_view musicId) {
    std::string segment = platform::escapePathSegment(musicId);
    // "." and ".." stay as they are in a segment, and an address resolver would climb with them.
    if (std::all_of(segment.begin(), segment.end(), [](char c) { return c == '.'; })) {
        std::string dots;
        for (size_t i = 0; i < segment.size(); ++i)
            dots += "%2E";
        segment = dots;
    }
    return "KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/" + segment + "/1";
}

void KRArtistMetadataService::requestMetadataForMusicId(std::string_view musicId, Completion completion) {
    platform::assertMainThread();
    if (musicId.empty()) {
        if (completion) completion(nullptr);
        return;
    }
    const std::string path = pathForMusicId(musicId);
    platform::logf("----> Metadata request start: %s", path.c_str());
    net::HttpRequest request;
    request.url = path;
    client_->get(std::move(request), [completion = std::move(completion)](const net::HttpResponse& response) {
        std::shared_ptr<KRArtistMetadata> metadata;
        // When there is a body, parsing always yields a document, so the block receives nullptr
        // only from the two other branches.
        if (response.hasData()) {
            platform::log("----> Metadata request processing");
            metadata = parseArtistMetadata(response.body);
        } else if (response.ok()) {
            platform::logf("HTTP Code = %ld", response.status);
        } else {
            // Nothing retries: the info panel shows that there is no artist information.
            platform::log("Error: MusicID service timeout. Retrying");
            platform::logf("---Error: %s", response.error.c_str());
        }
        if (completion) completion(metadata);
        if (metadata) platform::log("----> Metadata request end");
    });
}

std::shared_ptr<KRArtistMetadata> KRArtistMetadataService::parseArtistMetadata(std::string_view bytes) {
    using R = KRArtistMetadataReading;
    auto metadata = std::make_shared<KRArtistMetadata>();
    const auto document = Value::fromJson(bytes);
    // Unparsable text and a JSON array or scalar alike give an empty but non-null document, for
    // which hasInfoSections() is false.
    if (!document || !document->isDictionary()) {
        platform::log("Artist document is not a JSON object; read as empty");
        return metadata;
    }
    const Value& d = *document;
    metadata->artistName = R::text(d, "ArtistName");
    metadata->bio = R::text(d, "Biographies");
    metadata->bioLink = R::text(d, "Wiki");
    // A null value stands for a missing source, and that source's reader is then skipped.
    if (const Value& video = N::dictionaryIfNotNull(d, "YouTube"); !video.isNull())
        metadata->addYouTubeMetdata(video);
    // Array elements that are not objects are skipped; the rest are read in array order.
    for (const Value& image : N::arrayIfNotNull(d, "GoogleImages").array())
        if (image.isDictionary()) metadata->addGoogleImage(image);
    if (const Value& post = N::dictionaryIfNotNull(d, "FacebookPost"); !post.isNull())
        metadata->addFacebookMetadata(post);
    if (const Value& photo = N::dictionaryIfNotNull(d, "Instagram"); !photo.isNull())
        metadata->addInstagramMetadata(photo);
    for (const Value& post : N::arrayIfNotNull(d, "TwitterPosts").array())
        if (post.isDictionary()) metadata->addTwitterMetadata(post);
    metadata->twitterName = R::text(d, "TwitterName");
    return metadata;
}
