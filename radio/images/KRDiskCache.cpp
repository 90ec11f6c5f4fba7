#include "radio/images/KRDiskCache.hpp"

#include "platform/Folders.hpp"
#include "radio/images/NSStringMD5.hpp"

std::string KRDiskCache::pathForKey(std::string_view key) {
    return platform::joinPath(platform::Folders::temporary(), NSStringMD5::MD5String(key));
}

std::optional<platform::Bytes> KRDiskCache::dataForKey(std::string_view key) {
    auto text = platform::readFile(pathForKey(key));
    if (!text) return std::nullopt;
    return platform::Bytes(text->begin(), text->end());
}

void KRDiskCache::cacheData(const platform::Bytes& data, std::string_view key) {
    // A file that a crash leaves empty reads as no image, which is a miss: no sync needed.
    platform::writeFileAtomically(pathForKey(key),
                                  std::string_view(reinterpret_cast<const char*>(data.data()), data.size()),
                                  0600, false);
}
