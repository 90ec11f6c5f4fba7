/*
 * Answers image picker requests without any UI. Each present takes the next queued file path and
 * answers the delegate later, on the run loop, unless a dismiss or a newer present came first. An
 * empty queue answers as a cancel, and asking for a missing camera fails.
 */
#include "host/HeadlessImagePicker.hpp"

#include "host/PickedFile.hpp"
#include "platform/RunLoop.hpp"

namespace host {

bool HeadlessImagePicker::isSourceTypeAvailable(Source source) {
    return source == Source::SavedPhotos || camera_;
}

void HeadlessImagePicker::present(const Request& request, Delegate delegate) {
    requests_.push_back(request);
    presented_ = true;
    // The posted answer compares this number with the current one to tell whether a later present
    // or dismiss superseded it.
    const unsigned generation = ++generation_;
    std::string path;
    if (!queue_.empty()) {
        path = std::move(queue_.front());
        queue_.pop_front();
    }
    const bool noCamera = request.source == Source::Camera && !camera_;
    // Through the weak reference, the answer is dropped if the picker is gone by the time the run
    // loop reaches it.
    platform::post([weak = std::weak_ptr(self_), generation, path = std::move(path), noCamera,
                    delegate = std::move(delegate)] {
        auto self = weak.lock();
        if (!self) return;
        HeadlessImagePicker& picker = **self;
        if (generation != picker.generation_ || !picker.presented_) return; // dismissed meanwhile
        picker.presented_ = false;
        if (noCamera) {
            if (delegate.didFail) delegate.didFail(kNoCameraMessage);
            return;
        }
        if (path.empty()) {
            if (delegate.didCancel) delegate.didCancel();
            return;
        }
        PickedFile file = readPickedFile(path);
        if (file.picked) {
            if (delegate.didFinishPicking) delegate.didFinishPicking(*file.picked);
        } else if (delegate.didFail) {
            delegate.didFail(file.failure);
        }
    });
}

void HeadlessImagePicker::dismiss() {
    presented_ = false;
    ++generation_;
}

} // namespace host
