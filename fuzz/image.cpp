// Remote pictures: decoded whole, decoded within a bound, and read on demand.
#include "gfx/Image.hpp"

#include "fuzz/FuzzInput.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    (void)gfx::Image::decode(bytes, 2.0);
    (void)gfx::Image::decode(bytes, 2.0, {64, 64});
    if (auto image = gfx::Image::decodeOnDemand(std::string(fuzz::text(data, size)), 1.0, {32, 0}))
        (void)image->surface();
    return 0;
}
