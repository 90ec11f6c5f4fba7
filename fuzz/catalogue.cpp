// The channel catalogue as the broadcaster serves it.
#include "fuzz/FuzzInput.hpp"
#include "radio/catalogue/KRStationParser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    (void)KRStationParser::parseStationList(fuzz::text(data, size));
    return 0;
}
