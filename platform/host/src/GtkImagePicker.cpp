#include "host/GtkImagePicker.hpp"

#include "platform/RunLoop.hpp"

namespace host {

struct GtkImagePicker::Dialogs {};

GtkImagePicker::GtkImagePicker(::_GtkWindow* parent)
    : parent_(parent)
    , dialogs_(std::make_unique<Dialogs>()) {}

GtkImagePicker::~GtkImagePicker() = default;

bool GtkImagePicker::isSourceTypeAvailable(Source source) {
    return source == Source::SavedPhotos || media::Camera::available();
}

void GtkImagePicker::present(const Request&, Delegate delegate) {
    platform::post([cancel = std::move(delegate.didCancel)] {
        if (cancel) cancel();
    });
}

void GtkImagePicker::dismiss() {}

bool GtkImagePicker::isPresented() const {
    return false;
}

} // namespace host
