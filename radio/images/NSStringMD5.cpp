/*
 * Hands the text to the network layer's MD5 hex digest.
 */
#include "radio/images/NSStringMD5.hpp"

#include "net/Digest.hpp"

std::string NSStringMD5::MD5String(std::string_view text) {
    return net::digestHex(text, net::DigestKind::Md5);
}
