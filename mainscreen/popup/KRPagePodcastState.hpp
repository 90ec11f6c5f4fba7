#pragma once
// Which episode a popup page shows as playing, as the page's own play and pause taps and the app's
// "zemu.togglePodcastButtonState" calls have left it. A page offers the app only that toggle, so
// the app keeps this to know which calls bring the page in step with the player. Main thread only.

#include <optional>
#include <string>
#include <vector>

class KRPagePodcastState {
public:
    // A page has loaded: it shows no episode playing.
    void pageLoaded() { shown_.reset(); }
    // The page's own taps: it shows the episode it asked to play, or none after its pause.
    void pagePlayed(std::string podcastId) { shown_ = std::move(podcastId); }
    void pagePaused() { shown_.reset(); }
    // A toggle call reached the page.
    void toggled(const std::string& podcastId) {
        shown_ = shown_ == podcastId ? std::nullopt : std::optional<std::string>(podcastId);
    }
    // The toggles, in order, that make the page show playing (none: no episode plays). A page
    // showing another episode has that one turned off first.
    std::vector<std::string> togglesToShow(const std::optional<std::string>& playing) const {
        std::vector<std::string> toggles;
        if (shown_ == playing) return toggles;
        if (shown_) toggles.push_back(*shown_);
        if (playing) toggles.push_back(*playing);
        return toggles;
    }

private:
    std::optional<std::string> shown_;
};
