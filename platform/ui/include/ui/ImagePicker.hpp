#pragma once
// Lets the listener pick a photo or a video to send: from the pictures on the computer (a file
// dialog) or from a camera. The desktop picker lives in the window host; tests and the headless
// client use a scripted one (host/HeadlessImagePicker.hpp). Until a host installs one, shared() is a
// picker without sources: the camera fails with kNoCameraMessage, a choice of photos is cancelled.
//
// A picked image arrives decoded (it is sent re-encoded as JPEG); a picked video arrives as the
// path of the file it is, checked against kMaxVideoBytes and kMaxVideoSeconds.
//
// Thread rules: main thread only. Exactly one delegate block runs for each present(), later on the
// main loop (never inside present()), unless dismiss() comes first.

#include "ui/Image.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class ImagePicker {
public:
    enum class Source { Camera, SavedPhotos };
    enum class VideoQuality { Low, Medium, High };

    // The whole of a video is read into memory for the upload: larger files are refused.
    static constexpr std::uintmax_t kMaxVideoBytes = 100u * 1024 * 1024;
    // The longest video a listener may send, filmed or picked (seconds).
    static constexpr double kMaxVideoSeconds = 180;

    struct Request {
        Source source = Source::SavedPhotos;
        bool images = true;
        bool movies = true;
        bool showsCameraControls = true;
        bool allowsEditing = false;
        double videoMaximumDuration = kMaxVideoSeconds;
        VideoQuality videoQuality = VideoQuality::Medium;
    };

    struct Picked {
        enum class Kind { Image, Movie };
        Kind kind = Kind::Image;
        // Kind::Image: the picture; editedImage stays empty (no editing step here).
        ImagePtr originalImage;
        ImagePtr editedImage;
        // Kind::Movie: the video file, as it is on disk.
        std::string moviePath;
    };

    struct Delegate {
        std::function<void(const Picked& picked)> didFinishPicking{};
        std::function<void()> didCancel{};
        // Nothing could be picked: no camera, a file that is neither picture nor video, a video
        // over the limits. The message is for the listener (an alert shows it).
        std::function<void(const std::string& message)> didFail{};
    };

    // Texts of didFail.
    static constexpr const char* kNoCameraMessage = "Denne enheten har ikke noe kamera.";
    static constexpr const char* kUnreadableMessage = "Filen er verken et bilde eller en video.";
    static constexpr const char* kVideoTooLargeMessage = "Videoen er for stor. Den kan være opptil 100 MB.";
    static constexpr const char* kVideoTooLongMessage =
        "Videoen er for lang. Den kan være opptil 3 minutter.";

    virtual ~ImagePicker() = default;

    // Whether the source can be used now (the camera: a video capture device exists).
    virtual bool isSourceTypeAvailable(Source source) = 0;
    virtual void present(const Request& request, Delegate delegate) = 0;
    // Closes a picker that is showing; no delegate block runs for it.
    virtual void dismiss() = 0;
    virtual bool isPresented() const = 0;

    static ImagePicker& shared();
    // nullptr goes back to the picker without sources.
    static void setShared(std::shared_ptr<ImagePicker> picker);
};

} // namespace ui
