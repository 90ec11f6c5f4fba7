#pragma once
// Loading an address into an image view without blocking, once the view is on screen or about to be
// (ui::whenShown): from the image file cache when it holds the address, else downloaded (and cached
// when the bytes are an image). Until then nothing is read or fetched. A view shows only the last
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
    // Starts the view's waiting load now, whether it shows or not: for a view that is drawn away
    // from the screen (the picture handed to the desktop's media controls).
    static void loadNow(const ui::ImageView& view);
    // The address the view waits for, to be shown or to arrive (empty when none).
    static std::string pendingUrl(const ui::ImageView& view);
};
