#pragma once
// The classic screen's fades on changes. On a channel change the thumbnail strip and the band
// shrink and fade out, the screen swaps its timeline, the band grows back in and the strip slides
// in from the right; on a track change the band alone fades out and back in. Main thread only.

#include "ui/ScrollView.hpp"

#include <functional>
#include <memory>

class KRClassicChangeFade : public std::enable_shared_from_this<KRClassicChangeFade> {
public:
    // Each way of a fade.
    static constexpr double Duration = 0.35;

    // strip is the thumbnail strip's scroller and band the band's view; the strip slides in from
    // framedView's right edge.
    KRClassicChangeFade(std::shared_ptr<ui::ScrollView> strip, ui::ViewPtr band, ui::ViewPtr framedView);

    // swap runs between the fade-out and the fade-in, settle once the fade-in has begun. Neither
    // runs once this fade has gone.
    void channelChange(std::function<void()> swap, std::function<void()> settle);
    void trackChange(std::function<void()> swap);

private:
    std::shared_ptr<ui::ScrollView> strip_;
    ui::ViewPtr band_;
    ui::ViewPtr framedView_;
};
