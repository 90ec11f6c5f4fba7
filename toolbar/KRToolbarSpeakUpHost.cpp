/*
 * Wraps one KRToolbarSpeakUpPanel made at construction and passes the toolbar's calls to it; the
 * size and scroll blocks are rewrapped to take the panel's float values and skip an empty block.
 */
#include "toolbar/KRToolbarSpeakUpHost.hpp"

#include "speakup/ui/KRSpeakUpViewController.hpp"

KRToolbarSpeakUpHost::KRToolbarSpeakUpHost(const ui::Rect& frame)
    : panel_(ui::make<KRToolbarSpeakUpPanel>(frame)) {}

void KRToolbarSpeakUpHost::prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    panel_->prepareForContext(context);
}

void KRToolbarSpeakUpHost::setSizeUpdated(SizeUpdated block) {
    panel_->setSizeUpdated([block = std::move(block)](float width, float height) {
        if (block) block(width, height);
    });
}

void KRToolbarSpeakUpHost::setOwnerViewController(std::shared_ptr<ui::ViewController> owner) {
    panel_->setOwnerViewController(std::move(owner));
}

void KRToolbarSpeakUpHost::setScrollToVerticalPosition(std::function<void(double y)> block) {
    panel_->setScrollToVerticalPosition([block = std::move(block)](float y) {
        if (block) block(y);
    });
}

bool KRToolbarSpeakUpHost::holdsUnsentContribution() const {
    // With no Speak Up screen yet there is nothing unsent, so the answer is false.
    const auto& screen = panel_->speakUpViewController();
    return screen && screen->holdsUnsentContribution();
}
