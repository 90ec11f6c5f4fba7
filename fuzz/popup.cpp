// The popup pages' bridge: the commands a page sends, their parameters and the origins compared.
#include "fuzz/FuzzInput.hpp"
#include "mainscreen/popup/KRPopupBridge.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    const auto [address, id] = fuzz::split(fuzz::text(data, size));
    const std::string url(address);
    (void)KRPopupBridge::parseCommand(url);
    (void)KRPopupBridge::origin(url);
    (void)KRPopupBridge::pageAddress(url, "1.0");
    (void)KRPopupBridge::togglePodcastCall(std::string(id));
    return 0;
}
