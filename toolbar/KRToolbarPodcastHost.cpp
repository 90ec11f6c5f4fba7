/*
 * Wraps one KRToolbarPodcastView made at construction and passes each toolbar call straight to it.
 */
#include "toolbar/KRToolbarPodcastHost.hpp"

KRToolbarPodcastHost::KRToolbarPodcastHost(const ui::Rect& frame)
    : panel_(ui::make<KRToolbarPodcastView>(frame)) {}

void KRToolbarPodcastHost::prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    panel_->prepareForContext(context);
}

void KRToolbarPodcastHost::setSizeUpdated(SizeUpdated block) {
    // The view reports float sizes; they reach the toolbar as doubles, and an empty block is never
    // called.
    panel_->setSizeUpdated([block = std::move(block)](float width, float height) {
        if (block) block(width, height);
    });
}

void KRToolbarPodcastHost::updateWithContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    panel_->updateWithContext(context);
}
