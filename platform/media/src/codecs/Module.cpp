// libskora-media.so: FFmpeg behind one entry point, so that a program loads FFmpeg's libraries
// (some 135 shared objects) when it asks for them, on a thread of its choosing, not at its start.

#include "CodecTable.hpp"

namespace {

const media::codecs::CodecTable table{sizeof(media::codecs::CodecTable),
#define SKORA_CODEC_ADDRESS(name, arity) &::name,
                                      SKORA_CODEC_FUNCTIONS(SKORA_CODEC_ADDRESS)
#undef SKORA_CODEC_ADDRESS
};

} // namespace

const media::codecs::CodecTable* skora_media_codec_table() {
    return &table;
}
