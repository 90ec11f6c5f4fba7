#pragma once
// Asks the artist-metadata service what it knows about a song's artist, by the song's music id.
// Main thread only. Nothing is cached between requests. Dropping the service cancels its requests:
// their blocks are then not called.

#include "radio/artist/KRArtistMetadata.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace net {
class HttpClient;
}

class KRArtistMetadataService {
public:
    // The document, or nullptr when the request failed or carried no data.
    using Completion = std::function<void(std::shared_ptr<KRArtistMetadata>)>;

    // host: the service's base address; the "artist host" setting when empty.
    explicit KRArtistMetadataService(std::string host = {});
    ~KRArtistMetadataService();
    KRArtistMetadataService(const KRArtistMetadataService&) = delete;
    KRArtistMetadataService& operator=(const KRArtistMetadataService&) = delete;

    // The block runs once on the main thread; for an empty music id at once, before returning,
    // with nullptr and without a request.
    void requestMetadataForMusicId(std::string_view musicId, Completion completion);

    // The path for a music id. The id is one escaped path segment, so that no id ("a/b", "..")
    // can reach another path of the service.
    static std::string pathForMusicId(std::string_view musicId);
    // Never fails: a body that is no JSON object gives a document without data.
    static std::shared_ptr<KRArtistMetadata> parseArtistMetadata(std::string_view bytes);

private:
    std::unique_ptr<net::HttpClient> client_;
};
