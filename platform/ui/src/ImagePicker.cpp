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
        const char* message = request.source == Source::Camera ? kNoCameraMessage : kUnreadableMessage;
        platform::post([fail = std::move(delegate.didFail), message] {
            if (fail) fail(message);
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
