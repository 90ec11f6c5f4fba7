/*
 * Cancels a shared run at most once, stopping its pending link timer and aborting every download
 * it still holds.
 */
#include "radio/images/KRImageChain.hpp"

#include "platform/ThreadCheck.hpp"

void KRImageChain::cancel() {
    platform::assertMainThread();
    if (!run_ || run_->cancelled) return;
    run_->cancelled = true;
    run_->nextLink.cancel();
    auto requests = std::move(run_->requests);
    for (auto& request : requests)
        request.cancel();
}
