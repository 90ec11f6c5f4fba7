#pragma once
// Pictures whose size shapes a section (an editorial picture, a post's photo, a video preview). They
// load through the image queue off the main loop; the section builds with a placeholder of
// PlaceholderAspect for a picture still loading, leaves out one that failed, and is told to build
// again when a picture arrives or fails. Loads still running end with the section.
//
// Main thread only.

#include "radio/images/KRImageQItem.hpp"
#include "ui/Image.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>

class KRSectionPictures {
public:
    enum class State { Loading, Loaded, Failed };
    // Height over width of the space kept for a picture that is on its way.
    static constexpr double PlaceholderAspect = 9.0 / 16.0;

    explicit KRSectionPictures(std::function<void()> changed);
    ~KRSectionPictures();
    KRSectionPictures(const KRSectionPictures&) = delete;
    KRSectionPictures& operator=(const KRSectionPictures&) = delete;

    // Starts the load on the first call for an address; an empty address is Failed.
    State state(const std::string& url);
    // The picture once Loaded, else nullptr.
    ui::ImagePtr image(const std::string& url) const;

private:
    struct Entry {
        State state = State::Loading;
        ui::ImagePtr image;
        std::shared_ptr<KRImageQItem> load;
    };
    std::function<void()> changed_;
    std::map<std::string, Entry> entries_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
