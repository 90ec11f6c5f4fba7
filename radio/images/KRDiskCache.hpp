#pragma once
// Image bytes kept on disk, one file per key in the app's private temporary folder, named by the
// MD5 digest of the key. Safe to use from several threads: writes are atomic, so a reader sees a
// whole file or none.

#include "platform/Value.hpp"

#include <optional>
#include <string>
#include <string_view>

class KRDiskCache {
public:
    // The bytes of the key's file; nullopt when there is none or it cannot be read.
    static std::optional<platform::Bytes> dataForKey(std::string_view key);
    static void cacheData(const platform::Bytes& data, std::string_view key);
    static std::string pathForKey(std::string_view key);
};
