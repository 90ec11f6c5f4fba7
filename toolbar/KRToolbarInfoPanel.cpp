#include "toolbar/KRToolbarInfoPanel.hpp"

#include "platform/Log.hpp"
#include "platform/RunLoop.hpp"
#include "radio/app/KRAnalytics.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "ui/Application.hpp"
#include "ui/Screen.hpp"

#include <cassert>

KRToolbarInfoPanel::KRToolbarInfoPanel(const ui::Rect& frame)
    : View(frame)
    , artistMetadataService_(std::make_unique<KRArtistMetadataService>()) {
    setBackgroundColor(ui::Color::clear());
    sections_.reserve(TypicalSections);
}

KRToolbarInfoPanel::~KRToolbarInfoPanel() = default;

// The section kinds join with the section contract; until then the stack stays empty.
void KRToolbarInfoPanel::removeAllSections() {
    sections_.clear();
}

void KRToolbarInfoPanel::addNoDataAvailableSection() {}

void KRToolbarInfoPanel::prepareForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    assert(platform::isMainThread());
    if (context && context_ && context->equals(*context_)) return;
    if (locked_) {
        lockedContext_ = context;
        return;
    }
    prepareForContextInBackground(context);
}

void KRToolbarInfoPanel::prepareForContextInBackground(const std::shared_ptr<KRInfoPanelContext>& context) {
    context_ = context;
    if (context_) {
        std::weak_ptr<KRToolbarInfoPanel> weak = std::static_pointer_cast<KRToolbarInfoPanel>(sharedPtr());
        context_->contentLoadedBlock = [weak] {
            if (auto self = weak.lock()) self->layoutSections();
        };
    }
    removeAllSections();
    if (sections_.empty()) addNoDataAvailableSection();
    layoutSections();
}

void KRToolbarInfoPanel::layoutSections() {
    if (sizeUpdated_) sizeUpdated_(frame().width(), 0);
}

void KRToolbarInfoPanel::loadExtendedContent() {
    performaDataRequestForContext(context_);
    KRAnalytics::eventWithName("openMetaData",
                               context_ ? std::optional(context_->elementType) : std::nullopt);
}

void KRToolbarInfoPanel::lock() {
    locked_ = true;
    lockedContext_.reset();
}

void KRToolbarInfoPanel::unlock() {
    if (!locked_) return;
    locked_ = false;
    if (lockedContext_) prepareForContext(lockedContext_);
}

void KRToolbarInfoPanel::performaDataRequestForContext(const std::shared_ptr<KRInfoPanelContext>& context) {
    if (context && context->elementType == "Music") performDataRequestForMusicContext(context);
}

void KRToolbarInfoPanel::performDataRequestForMusicContext(
    const std::shared_ptr<KRInfoPanelContext>& context) {
    std::weak_ptr<KRToolbarInfoPanel> weak = std::static_pointer_cast<KRToolbarInfoPanel>(sharedPtr());
    const std::string musicId = platform::Value(context->contentDict)["MusicId"].stringOr();
    artistMetadataService_->requestMetadataForMusicId(
        musicId, [weak, context](std::shared_ptr<KRArtistMetadata> metadata) {
            if (auto self = weak.lock()) self->showArtistMetadata(context, metadata);
        });
}

bool KRToolbarInfoPanel::isCurrent(const std::shared_ptr<KRInfoPanelContext>& requested) const {
    return requested && context_ && requested->equals(*context_);
}

void KRToolbarInfoPanel::showArtistMetadata(const std::shared_ptr<KRInfoPanelContext>& requested,
                                            const std::shared_ptr<KRArtistMetadata>& metadata) {
    if (!metadata || !metadata->hasInfoSections()) {
        if (cancelUpdate()) return;
        if (!isCurrent(requested)) return;
        removeAllSections();
        addNoDataAvailableSection();
        layoutSections();
        return;
    }
    platform::log("Got artist metadata");
    if (cancelUpdate()) {
        platform::log("Cancelling update...");
        return;
    }
    // The listener moved on to another element while the answer was on its way.
    if (!isCurrent(requested)) {
        platform::log("Dropping artist metadata for an element no longer shown");
        return;
    }
    removeAllSections();
    platform::log("----> Metdata shown");
    layoutSections();
}

const platform::Value* KRToolbarInfoPanel::socialMediaType(std::string_view type,
                                                           const platform::Dictionary& dictionary,
                                                           std::string_view key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return nullptr;
    for (const auto& entry : it->second.array())
        if (entry.isDictionary() && entry["Type"].stringOr() == type) return &entry;
    return nullptr;
}
