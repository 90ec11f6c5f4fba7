// The artist document: sources, pictures, posts and comments.
#include "fuzz/FuzzInput.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    (void)KRArtistMetadataService::parseArtistMetadata(fuzz::text(data, size));
    return 0;
}
