#pragma once
// The Speak Up screen's photo panel: asks the system's picker for a photo or a video, from the
// camera or the saved ones, and keeps what the listener picked until a new pick replaces it. A
// cancelled pick keeps the earlier one. Main thread only.

#include "speakup/ui/SpeakUpLayout.hpp"
#include "ui/ImagePicker.hpp"

#include <functional>
#include <memory>
#include <string>

class SpeakUpMediaPicker : public std::enable_shared_from_this<SpeakUpMediaPicker> {
public:
    // What the listener picked: nothing yet, or a photo or video not sent yet, or sent.
    enum class Pick { None, Unsent, Sent };
    enum class Kind { Photo, Video };

    explicit SpeakUpMediaPicker(std::shared_ptr<SpeakUpLayout> views);

    // Runs when a photo or video has been picked.
    void setOnPicked(std::function<void()> block) { onPicked_ = std::move(block); }

    void present(ui::ImagePicker::Source source);
    void markSent();

    Pick pick() const { return pick_; }
    Kind kind() const { return kind_; }
    const ui::ImagePtr& image() const { return image_; }
    const std::string& moviePath() const { return moviePath_; }

private:
    void picked(const ui::ImagePicker::Picked& result);

    std::shared_ptr<SpeakUpLayout> views_;
    Pick pick_ = Pick::None;
    Kind kind_ = Kind::Photo;
    ui::ImagePtr image_;
    std::string moviePath_;
    std::function<void()> onPicked_;
};
