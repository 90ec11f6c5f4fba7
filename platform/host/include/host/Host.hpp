#pragma once
// What shows a view tree: a desktop window (GtkWindowHost) or nothing at all (HeadlessHost). Both
// lay the tree out and mark it the same way (ui::Window's update pass), tell the app about its life
// through the lifecycle notifications of ui/AppEvents.hpp, and save what they show as a PNG. The
// window of the host made last is the key window, where alerts are drawn. Main thread only.

#include "ui/Window.hpp"

#include <functional>
#include <memory>
#include <string>

namespace host {

// Window sizes in points.
inline constexpr ui::Size PhoneSize{320, 568};
inline constexpr ui::Size TabletSize{768, 1024};

class Host {
public:
    virtual ~Host() = default;

    const std::shared_ptr<ui::Window>& window() const { return window_; }
    // Pixels per point.
    virtual double scale() const = 0;
    // Shows the window and tells the app it is active.
    virtual void show() = 0;
    // Whether the window is on screen with its size (a window shows a moment after show()).
    virtual bool isShowing() const = 0;
    // What the window shows now, as a PNG; false (with a log line) when it cannot be written.
    virtual bool saveScreenshot(const std::string& path) = 0;
    // Ends the app's life: the window host as when its window is closed, the headless host going to
    // the background first. Runs the terminate handler after the notifications.
    virtual void close() = 0;

    // Called once the app has been told it will terminate (the app quits its loop there).
    void setTerminateHandler(std::function<void()> handler) { terminate_ = std::move(handler); }

protected:
    explicit Host(ui::Size size);
    void terminate();
    // Posts one lifecycle notification on the default centre.
    static void tell(std::string_view name);
    // Writes a file through write(temporary path), then renames it into place, so that whoever
    // watches for the file never reads half of it. Logs the outcome.
    static bool writeScreenshot(const std::string& path,
                                const std::function<bool(const std::string&)>& write);

    std::shared_ptr<ui::Window> window_;

private:
    std::function<void()> terminate_;
    bool terminated_ = false;
};

} // namespace host
