/*
 * Turns FFmpeg error codes into text and sends FFmpeg's own log lines into the program log. Once
 * per process, it caps the library's level at AV_LOG_ERROR and installs a callback that formats
 * each line, strips trailing line breaks and passes the text through platform::loggableText.
 */
#include "media/ffmpeg/Error.hpp"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "platform/Log.hpp"
#include "platform/Url.hpp"

#include <cstdarg>
#include <mutex>
#include <string_view>

namespace media::ffmpeg {

std::string errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // A negative result means FFmpeg has no text for the code, so the bare number is reported
    // instead.
    if (av_strerror(code, text, sizeof text) < 0) return "error " + std::to_string(code);
    return text;
}

namespace {

// The library's own lines name the addresses it opens: they go to our log, stripped as ours are.
void logLibraryLine(void* context, int level, const char* format, va_list arguments) {
    if (level > av_log_get_level()) return;
    char line[1024];
    // 1 asks for the context's prefix on this line. Text beyond the 1024-byte buffer is cut off.
    int prefix = 1;
    av_log_format_line2(context, level, format, arguments, line, sizeof line, &prefix);
    std::string_view text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty()) platform::log("FFmpeg: " + platform::loggableText(text));
}

} // namespace

void quietLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Only lowers the level: one already below AV_LOG_ERROR is kept.
        if (av_log_get_level() > AV_LOG_ERROR) av_log_set_level(AV_LOG_ERROR);
        av_log_set_callback(logLibraryLine);
    });
}

} // namespace media::ffmpeg
