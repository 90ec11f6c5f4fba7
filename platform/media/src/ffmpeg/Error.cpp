#include "media/ffmpeg/Error.hpp"

extern "C" {
#include <libavutil/error.h>
}

namespace media::ffmpeg {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

} // namespace media::ffmpeg
