#pragma once
// A video capture device (V4L2, read through FFmpeg's device library): a still picture, or a video
// of bounded length written to an MPEG-4 file. The video is written under a hidden temporary name
// and renamed into place when it ends, like the audio recorder's file.
//
// Thread rules: main thread. takeStill() blocks until one frame has arrived (bounded by
// kOpenTimeoutSeconds). A video records on its own thread; finished() is posted to the main loop and
// never runs after the Camera has been destroyed; destroying stops the recording.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace media {

class Camera {
public:
    // A device that delivers no frame within this time counts as absent.
    static constexpr double kOpenTimeoutSeconds = 5;

    struct Observer {
        // The video ended (stop(), its length limit or a failure); path holds the video when ok.
        std::function<void(bool ok, const std::string& error)> finished{};
    };

    // Video capture devices under folder ("/dev/video*" that are V4L2 capture devices), sorted.
    static std::vector<std::string> devices(const std::string& folder = "/dev");
    static bool available() { return !devices().empty(); }

    // One frame of the device as JPEG bytes; nothing (error set, logged) when it fails.
    static std::optional<std::string> takeStill(const std::string& device, std::string& error);

    // Starts filming into path, for at most maxSeconds. Nullptr (error set, logged) when the device
    // or the file cannot be opened.
    static std::unique_ptr<Camera> recordVideo(const std::string& device, const std::string& path,
                                               double maxSeconds, Observer observer, std::string& error);
    virtual ~Camera() = default;
    virtual void stop() = 0;
    virtual bool isRecording() const = 0;
    virtual double currentTime() const = 0;
};

} // namespace media
