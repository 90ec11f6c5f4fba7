/*
 * Keeps the process's now-playing centre in a function-local static pointer, made lazily as a
 * default centre on first use or after nullptr is installed. Setting information stores it and
 * then posts the change notification with the centre as sender. The recording centre keeps a
 * bounded history first.
 */
#include "playback/NowPlayingCenter.hpp"

#include "platform/NotificationCenter.hpp"
#include "platform/ThreadCheck.hpp"

namespace media {

namespace {
std::shared_ptr<NowPlayingCenter>& installedCenter() {
    static std::shared_ptr<NowPlayingCenter> center;
    return center;
}
} // namespace

NowPlayingCenter& NowPlayingCenter::defaultCenter() {
    platform::assertMainThread();
    auto& center = installedCenter();
    if (!center) center = std::make_shared<DefaultNowPlayingCenter>();
    return *center;
}

void NowPlayingCenter::setDefaultCenter(std::shared_ptr<NowPlayingCenter> center) {
    platform::assertMainThread();
    installedCenter() = std::move(center);
}

void DefaultNowPlayingCenter::setNowPlayingInfo(const platform::Dictionary& info) {
    info_ = info;
    platform::NotificationCenter::defaultCenter().post(nowplaying::DidChangeNotification, this, info);
}

void RecordingNowPlayingCenter::setNowPlayingInfo(const platform::Dictionary& info) {
    // At MaxHistory (64) entries the oldest goes before the new one is added, so the 65th call
    // drops the first and the size stays 64.
    if (history_.size() == MaxHistory) history_.erase(history_.begin());
    history_.push_back(info);
    DefaultNowPlayingCenter::setNowPlayingInfo(info);
}

} // namespace media
