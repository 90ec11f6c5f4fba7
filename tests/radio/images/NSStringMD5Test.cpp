/*
 * Checks NSStringMD5::MD5String against fixed digests, hashing the UTF-8 bytes and giving 32
 * lowercase hex characters. Also checks that KRDiskCache stores each entry as one file named by
 * the digest of its key, in the private temporary folder of the TempAppRoot.
 */
#include "radio/images/NSStringMD5.hpp"

#include "../store/TempAppRoot.hpp"
#include "platform/Folders.hpp"
#include "radio/images/KRDiskCache.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(NSStringMD5Test, KnownVectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
        {"blåbær", "c4a10e900dc6ef1c582684e633fce604"}, // UTF-8 bytes, not Latin-1
    };
    for (const auto& [text, digest] : vectors)
        EXPECT_EQ(NSStringMD5::MD5String(text), digest) << text;
}

TEST(KRDiskCacheTest, FileIsNamedByTheDigestInThePrivateTemporaryFolder) {
    TempAppRoot root;
    const std::string url = "http://example.org/a.png";
    // Nothing has been stored for the address yet, so the lookup is empty.
    EXPECT_FALSE(KRDiskCache::dataForKey(url));
    KRDiskCache::cacheData(platform::Bytes{1, 2, 3}, url);
    const std::string path =
        platform::joinPath(platform::Folders::temporary(), "c0ee83578976cbd96fa02aebea342bd3");
    EXPECT_TRUE(platform::fileExists(path));
    // rfind with position 0 is a starts-with test: the file lies under this test's private root.
    EXPECT_EQ(path.rfind(root.path(), 0), 0u) << path;
    EXPECT_EQ(KRDiskCache::dataForKey(url), (platform::Bytes{1, 2, 3}));
    // Only the one file: the atomic write leaves no temporary behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(platform::Folders::temporary()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
