#pragma once
// Encodes pictures into an MPEG-4 video file (QuickTime container, as phones write them). Like the
// audio recorder's file, the video is written under a hidden temporary name beside the target
// ("." + name + ".part") and renamed into place only by finish(); a writer dropped without finish()
// removes what it wrote. Frames of any pixel format are converted to the encoder's.
//
// One thread at a time.

#include <memory>
#include <string>

struct AVFrame;

namespace media {

class VideoFileWriter {
public:
    VideoFileWriter();
    ~VideoFileWriter();
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // False, with error set, when the encoder or the file cannot be opened.
    bool open(const std::string& path, int width, int height, int framesPerSecond, std::string& error);
    // A picture at `seconds` from the start (pictures closer than a frame apart are dropped).
    bool write(const AVFrame& picture, double seconds, std::string& error);
    bool finish(std::string& error);
    void abandon();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace media
