// The on-air document: programmes, their elements and markers.
#include "fuzz/FuzzInput.hpp"
#include "radio/onair/KRMetadataParser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    KRMetadataParser parser;
    parser.parseMetaData(fuzz::text(data, size));
    return 0;
}
