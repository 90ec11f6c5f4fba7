#pragma once
// Options handed to an FFmpeg open call. The call takes the entries it understands out of the
// dictionary and leaves the rest, so what remains after the call is what it did not use.

extern "C" {
#include <libavutil/dict.h>
}

#include <string>

namespace media::ffmpeg {

class Dictionary {
public:
    Dictionary() = default;
    ~Dictionary() { av_dict_free(&dict_); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    void set(const char* key, const std::string& value) { av_dict_set(&dict_, key, value.c_str(), 0); }
    void set(const char* key, long long value) { av_dict_set_int(&dict_, key, value, 0); }
    // For the open call, which may replace the dictionary.
    AVDictionary** out() { return &dict_; }
    bool has(const char* key) const { return av_dict_get(dict_, key, nullptr, 0) != nullptr; }

private:
    AVDictionary* dict_ = nullptr;
};

} // namespace media::ffmpeg
