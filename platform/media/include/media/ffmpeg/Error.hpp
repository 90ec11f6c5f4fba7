#pragma once

#include <string>

namespace media::ffmpeg {

// FFmpeg's text for an AVERROR code, for log lines and failure reports.
std::string errorText(int code);

// FFmpeg's informational lines would interleave with ours: from the first call on, only its errors
// reach the console. Any thread.
void quietLibraryLog();

} // namespace media::ffmpeg
