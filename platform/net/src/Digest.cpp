#include "net/Digest.hpp"

#include <glib.h>

namespace net {

// GLib's checksums rather than the crypto library's: background threads name pictures by their
// digests and run on through the exit, and the crypto library frees its state in an exit handler
// (which other loaded libraries register before any code of ours could opt out).
std::string digestHex(std::string_view text, DigestKind kind) {
    gchar* hex = g_compute_checksum_for_data(kind == DigestKind::Md5 ? G_CHECKSUM_MD5 : G_CHECKSUM_SHA256,
                                             reinterpret_cast<const guchar*>(text.data()), text.size());
    if (!hex) return {};
    std::string out(hex);
    g_free(hex);
    return out;
}

} // namespace net
