#include "net/Digest.hpp"

#include <mutex>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace net {

void keepCryptoForTheProcess() {
    static std::once_flag once;
    std::call_once(once, [] { OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr); });
}

std::string digestHex(std::string_view text, DigestKind kind) {
    keepCryptoForTheProcess();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const EVP_MD* method = kind == DigestKind::Md5 ? EVP_md5() : EVP_sha256();
    // EVP_Digest owns its context for the one call.
    if (EVP_Digest(text.data(), text.size(), digest, &length, method, nullptr) != 1) return {};
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(Hex[digest[i] >> 4]);
        out.push_back(Hex[digest[i] & 0x0f]);
    }
    return out;
}

} // namespace net
