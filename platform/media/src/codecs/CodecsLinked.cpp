#include "media/Codecs.hpp"

namespace media {

// FFmpeg is linked into the program: it was loaded with it.
void startLoadingCodecs() {}

} // namespace media
