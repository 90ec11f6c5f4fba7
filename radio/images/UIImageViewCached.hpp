#pragma once
// Loading an address into an image view without blocking: from the image file cache when it holds
// the address, else downloaded (and cached when the bytes are an image). A view shows only the last
// address it was given: a picture that arrives for an earlier one, or for a view that is gone, is
// dropped, so artwork never lands on an element the view no longer shows. A failed load leaves the
// view as it is. Main thread only.

#include "ui/ImageView.hpp"

#include <memory>
#include <string>

class UIImageViewCached {
public:
    // An empty address only forgets any load still running for the view.
    static void setImageWithUrl(const std::shared_ptr<ui::ImageView>& view, const std::string& url);
    // The address the view waits for (empty when none).
    static std::string pendingUrl(const ui::ImageView& view);
};
