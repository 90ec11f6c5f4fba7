#pragma once

#include <string>

namespace media::ffmpeg {

// FFmpeg's text for an AVERROR code, for log lines and failure reports.
std::string errorText(int code);

} // namespace media::ffmpeg
