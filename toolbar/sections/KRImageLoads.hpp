#pragma once
// The picture loads of one view (a section, the picture grid): each goes through the image queue off
// the main loop into an image view, and those still running when the owner goes are cancelled, so a
// dropped panel stops its downloads. A view that shows nothing yet stays empty until its picture
// arrives; a failed load leaves it empty.
//
// Main thread only.

#include "radio/images/KRImageQItem.hpp"
#include "ui/ImageView.hpp"

#include <memory>
#include <string>
#include <vector>

class KRImageLoads {
public:
    KRImageLoads() = default;
    ~KRImageLoads();
    KRImageLoads(const KRImageLoads&) = delete;
    KRImageLoads& operator=(const KRImageLoads&) = delete;

    // An empty address loads nothing. Owners are sections and their grid, with a handful of pictures
    // each, so finished loads are simply kept until the owner goes.
    void load(const std::shared_ptr<ui::ImageView>& view, const std::string& url);

private:
    std::vector<std::shared_ptr<KRImageQItem>> items_;
};
