#pragma once
// One image load of the image queue. The screen that asked keeps it to cancel the load when it no
// longer wants the image: a load still waiting never starts, a download in progress is aborted,
// and the ready block is not called once cancel() has returned on the main thread.

#include "net/RequestHandle.hpp"
#include "radio/images/KRImageBound.hpp"
#include "ui/Image.hpp"

#include <functional>
#include <mutex>
#include <string>

class KRImageQItem {
public:
    // Main thread; gets nullptr when the image could not be loaded.
    using ImageReadyBlock = std::function<void(const ui::ImagePtr&)>;

    KRImageQItem(std::string url, KRImageBound bound, ImageReadyBlock block)
        : url_(std::move(url))
        , bound_(bound)
        , imageReadyBlock_(std::move(block)) {}

    const std::string& url() const { return url_; }
    const KRImageBound& bound() const { return bound_; }
    // Any thread.
    ImageReadyBlock imageReadyBlock() const;
    void setImageReadyBlock(ImageReadyBlock block);

    // Main thread for the guarantee above; any thread stops the load.
    void cancel();
    bool isCancelled() const;
    // The queue: the download in progress, so that cancel() can abort it. Aborted at once when the
    // item is already cancelled.
    void setRequest(net::RequestHandle request);

private:
    const std::string url_;
    const KRImageBound bound_;
    mutable std::mutex mutex_;
    ImageReadyBlock imageReadyBlock_;
    net::RequestHandle request_;
    bool cancelled_ = false;
};
