#pragma once
// The picker of tests and the headless client: present() delivers what was queued, read through
// readPickedFile() as the desktop picker reads a chosen file, or a cancel when nothing was queued.
// The camera exists only when a test says so. Main thread only.

#include "ui/ImagePicker.hpp"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace host {

class HeadlessImagePicker : public ui::ImagePicker {
public:
    bool isSourceTypeAvailable(Source source) override;
    void present(const Request& request, Delegate delegate) override;
    void dismiss() override;
    bool isPresented() const override { return presented_; }

    void setCameraAvailable(bool available) { camera_ = available; }
    // What the next present() delivers: the file at path, or a cancel.
    void queueFile(std::string path) { queue_.push_back(std::move(path)); }
    void queueCancel() { queue_.push_back({}); }
    // Every request presented so far.
    const std::vector<Request>& requests() const { return requests_; }

private:
    bool camera_ = false;
    bool presented_ = false;
    unsigned generation_ = 0;
    std::deque<std::string> queue_;
    std::vector<Request> requests_;
    // Reports posted to the loop run only while the picker lives.
    std::shared_ptr<HeadlessImagePicker*> self_ = std::make_shared<HeadlessImagePicker*>(this);
};

} // namespace host
