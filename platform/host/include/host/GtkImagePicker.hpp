#pragma once
// The desktop picker: "saved photos" opens the file dialog (pictures and videos, starting in the
// user's pictures folder); "camera" asks whether to take a photo or film, then uses the first video
// capture device. Installed by the window host as ui::ImagePicker::shared(). Main thread only.

#include "media/Camera.hpp"
#include "ui/ImagePicker.hpp"

#include <memory>
#include <string>

struct _GtkWindow;

namespace host {

class GtkImagePicker : public ui::ImagePicker, public std::enable_shared_from_this<GtkImagePicker> {
public:
    explicit GtkImagePicker(::_GtkWindow* parent);
    ~GtkImagePicker() override;

    bool isSourceTypeAvailable(Source source) override;
    void present(const Request& request, Delegate delegate) override;
    void dismiss() override;
    bool isPresented() const override;

    struct Dialogs;

private:
    void presentCamera(const Request& request);
    void takePhoto(const std::string& device);
    void film(const std::string& device, double maxSeconds);

    ::_GtkWindow* parent_;
    std::unique_ptr<Dialogs> dialogs_;
};

} // namespace host
