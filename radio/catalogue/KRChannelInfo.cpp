/*
 * Keeps a channel's past timeline entries, free of duplicates and guarded by a mutex, and builds
 * the image cache's artwork request from the programme on air.
 */
#include "radio/catalogue/KRChannelInfo.hpp"

KRChannelInfo::KRChannelInfo()
    : timeLine(std::make_shared<KRTimeline>()) {}

bool KRChannelInfo::addPastElement(std::shared_ptr<KRTimelineItem> item) {
    // A null item is refused before the lock is taken, so the list never holds null.
    if (!item) return false;
    std::lock_guard lock(lock_);
    // The list stays nullopt until the first accepted item, so pastElements() can tell "never
    // filled" from "empty".
    if (!pastElements_) {
        pastElements_.emplace();
        pastElements_->reserve(32);
    }
    // The duplicate check is a linear scan.
    for (const auto& existing : *pastElements_)
        if (existing->equals(*item)) return false;
    pastElements_->push_back(std::move(item));
    return true;
}

std::optional<KRTimelineItemList> KRChannelInfo::pastElements() const {
    std::lock_guard lock(lock_);
    return pastElements_;
}

KRArtworkRequest artworkRequestForChannel(const KRChannelInfo& channel) {
    auto request = std::make_shared<platform::Dictionary>();
    if (const auto& program = channel.currentProgram) {
        if (!program->artist.empty()) (*request)["artist"] = program->artist;
        if (!program->title.empty()) (*request)["title"] = program->title;
        if (!program->programName.empty()) (*request)["programName"] = program->programName;
        if (program->image && !program->image->fullSizeUrl.empty())
            (*request)["imageUrl"] = program->image->fullSizeUrl;
    }
    (*request)["channelName"] = channel.channelName;
    return request;
}
