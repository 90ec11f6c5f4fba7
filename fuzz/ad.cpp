// The ad service's answer.
#include "fuzz/FuzzInput.hpp"
#include "radio/ads/AdLoader.hpp"

// The answer is discarded. Only a crash, a leak or a sanitizer report counts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    (void)ads::AdLoader::readAnswer(fuzz::text(data, size));
    return 0;
}
