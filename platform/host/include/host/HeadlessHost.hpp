#pragma once
// A view tree with no window: laid out on the main loop like a window's, drawn only when a
// screenshot is asked for. Shown, the app is active; closed, it goes to the background, then
// terminates.

#include "host/Host.hpp"

namespace host {

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(ui::Size size = PhoneSize, double scale = 2);

    double scale() const override { return scale_; }
    void show() override;
    bool isShowing() const override { return shown_; }
    bool saveScreenshot(const std::string& path) override;
    void close() override;

private:
    double scale_;
    bool shown_ = false;
};

} // namespace host
