#pragma once
// Digests of text as lower-case hexadecimal, for names of cache files.

#include <string>
#include <string_view>

namespace net {

enum class DigestKind { Md5, Sha256 };

// The digest of the text's bytes. Safe on any thread, also while the process exits.
std::string digestHex(std::string_view text, DigestKind kind);

} // namespace net
