#pragma once
// MD5 digests of text, as file names of the image file cache.

#include <string>
#include <string_view>

class NSStringMD5 {
public:
    // The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
    static std::string MD5String(std::string_view text);
};
