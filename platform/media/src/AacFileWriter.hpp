#pragma once
// Encodes float samples as AAC into an MPEG-4 audio file (see EncodedFile for how the file reaches
// its target whole). One thread at a time.

#include "EncodedFile.hpp"
#include "media/ffmpeg/Handles.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

class AacFileWriter {
public:
    // False, with error set, when the encoder or the file cannot be opened.
    bool open(const std::string& path, int sampleRate, int channels, int bitRate, std::string& error);
    // Interleaved samples, frames of `channels` each.
    bool write(const float* samples, std::size_t frames, std::string& error);
    // Encodes what is left, writes the index and renames the file into place.
    bool finish(std::string& error);
    // Drops the temporary file (after a failure).
    void abandon();

private:
    bool encodeBuffered(bool flush, std::string& error);

    int channels_ = 1;
    ffmpeg::CodecContext codec_;
    EncodedFile file_;
    ffmpeg::Frame frame_ = ffmpeg::makeFrame();
    std::vector<float> pending_; // interleaved samples not yet a whole encoder frame
    std::int64_t nextPts_ = 0;
};

} // namespace media
