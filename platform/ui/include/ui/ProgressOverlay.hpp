#pragma once
// A modal progress overlay: a dark rounded box with a progress bar and a status line, centred over
// the whole tree of the view it is shown from (the window when that view is on screen). One overlay
// at a time: showing again updates the one that shows. While it shows, taps do not reach the views
// under it. Main thread only.

#include "ui/View.hpp"

#include <memory>
#include <string>

namespace ui {

class Label;
class ProgressView;

class ProgressOverlay : public View {
public:
    static constexpr Size BoxSize{160, 96};

    // Shows (or updates) the overlay over from's tree with progress 0..1 and the status text.
    static void show(View& from, double progress, const std::string& status);
    static void dismiss();
    // The overlay that shows, nullptr when none does.
    static std::shared_ptr<ProgressOverlay> current();

    explicit ProgressOverlay(const Rect& frame);
    std::string className() const override { return "ProgressOverlay"; }
    double progress() const;
    std::string status() const;
    void layoutSubviews() override;

private:
    void update(double progress, const std::string& status);

    std::shared_ptr<View> box_;
    std::shared_ptr<ProgressView> bar_;
    std::shared_ptr<Label> label_;
};

} // namespace ui
