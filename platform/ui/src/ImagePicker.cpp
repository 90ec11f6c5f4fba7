#include "ui/ImagePicker.hpp"

#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"

namespace ui {
namespace {

// Until a host installs its picker there is nowhere to pick from.
class NoImagePicker final : public ImagePicker {
public:
    bool isSourceTypeAvailable(Source) override { return false; }
    void present(const Request& request, Delegate delegate) override {
        platform::log("Image picker: no picker in this host");
        // No camera to take with; no pictures to choose from, which reads as a cancelled choice.
        platform::post([delegate = std::move(delegate), camera = request.source == Source::Camera] {
            if (camera && delegate.didFail) delegate.didFail(kNoCameraMessage);
            if (!camera && delegate.didCancel) delegate.didCancel();
        });
    }
    void dismiss() override {}
    bool isPresented() const override { return false; }
};

std::shared_ptr<ImagePicker>& slot() {
    static std::shared_ptr<ImagePicker> picker = std::make_shared<NoImagePicker>();
    return picker;
}

} // namespace

ImagePicker& ImagePicker::shared() {
    return *slot();
}

void ImagePicker::setShared(std::shared_ptr<ImagePicker> picker) {
    slot() = picker ? std::move(picker) : std::make_shared<NoImagePicker>();
}

} // namespace ui
