#pragma once
// Encodes float samples as AAC into an MPEG-4 file. The file is written under a hidden temporary
// name beside the target and renamed to the target only by finish(), after the file's index has
// been written and synced; a writer dropped without finish() removes its temporary file, and a
// process that dies leaves at most the temporary file, never a half target.
//
// One thread at a time.

#include "media/ffmpeg/Handles.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace media {

class AacFileWriter {
public:
    AacFileWriter() = default;
    ~AacFileWriter();
    AacFileWriter(const AacFileWriter&) = delete;
    AacFileWriter& operator=(const AacFileWriter&) = delete;

    // The temporary name that path is written under.
    static std::string temporaryPath(const std::string& path);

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
    bool drainPackets(std::string& error);

    std::string path_;
    std::string temporary_;
    int channels_ = 1;
    ffmpeg::CodecContext codec_;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    ffmpeg::Frame frame_;
    ffmpeg::Packet packet_;
    std::vector<float> pending_; // interleaved samples not yet a whole encoder frame
    std::int64_t nextPts_ = 0;
    bool headerWritten_ = false;
};

} // namespace media
