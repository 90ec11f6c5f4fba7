// The settings document through the upload and ads readers (the About panel's reads the same way),
// and the Speak Up remote name made from what a listener types (the text after the first NUL).
#include "fuzz/FuzzInput.hpp"
#include "radio/ads/KRAdManager.hpp"
#include "speakup/KRFtpManager.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog quiet;
    const auto [document, typed] = fuzz::split(fuzz::text(data, size));
    (void)KRFtpManager::parseLoginXml(document);
    static KRAdManager ads;
    (void)ads.parseLoginXml(document);
    if (!typed.empty()) {
        const KRFtpManager::Metadata metadata{{"name", platform::Value(std::string(typed))},
                                              {"media", platform::Value(std::string(typed))}};
        (void)KRFtpManager::remoteFileWithFilename(typed, metadata, platform::Moment{0});
    }
    return 0;
}
