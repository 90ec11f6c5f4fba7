#pragma once
// What the classic screen shows while a timeline loads: a spinner in the middle of the screen, with
// the panels it covers hidden until the timeline is there. Main thread only.

#include "ui/ActivityIndicator.hpp"

#include <memory>
#include <vector>

class KRClassicLoadingCover {
public:
    // The spinner stands in the middle of root.
    explicit KRClassicLoadingCover(ui::ViewPtr root);

    // A view that hides while the screen loads: at once if it loads now.
    void cover(const ui::ViewPtr& view);
    // The spinner (dark on light content) and the covered views hidden, unless it shows already.
    void show(bool lightContent);
    // The spinner goes and the covered views come back.
    void reveal();

    const std::shared_ptr<ui::ActivityIndicator>& indicator() const { return indicator_; }

private:
    void setCoveredAlpha(double alpha);

    ui::ViewPtr root_;
    std::vector<ui::ViewPtr> covered_;
    std::shared_ptr<ui::ActivityIndicator> indicator_;
};
