#pragma once
// A media file that an encoder fills over time, with one stream. It is written under a hidden name
// beside its target ("." + name + ".part") and renamed into place whole by finish(), after its index
// has been written and synced, so that a reader (an upload) never finds half of one: a process that
// dies mid-way leaves at most the part file, and an older file at the target stays until then. A
// file dropped without finish() removes its part file.
//
// One thread at a time.

#include "media/ffmpeg/Handles.hpp"

#include <string>

namespace media {

class EncodedFile {
public:
    EncodedFile() = default;
    ~EncodedFile();
    EncodedFile(const EncodedFile&) = delete;
    EncodedFile& operator=(const EncodedFile&) = delete;

    static std::string partPathFor(const std::string& path);

    // Opens the part file with a stream for the opened encoder, in the named container.
    bool open(const std::string& path, const char* container, const AVCodecContext& encoder,
              std::string& error);
    // Writes every packet the encoder has ready.
    bool writePackets(AVCodecContext& encoder, std::string& error);
    // Drains the encoder, writes the index and renames the file into place.
    bool finish(AVCodecContext& encoder, std::string& error);
    void abandon();
    bool isOpen() const { return format_ != nullptr; }

private:
    std::string path_;
    std::string part_;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    ffmpeg::Packet packet_ = ffmpeg::makePacket();
};

} // namespace media
