#pragma once
// Digests of text as lower-case hexadecimal, for names of cache files.

#include <string>
#include <string_view>

namespace net {

enum class DigestKind { Md5, Sha256 };

// The digest of the text's bytes; empty only when the crypto library cannot work at all.
std::string digestHex(std::string_view text, DigestKind kind);

// Readies the crypto library for the whole life of the process. By default it frees its state in an
// exit handler, while background work and the network thread, which keep running through the exit,
// may still be hashing or speaking TLS; they would then take a lock it has already freed. Whatever
// first uses the library in this process calls this first: only the first initialisation decides.
void keepCryptoForTheProcess();

} // namespace net
