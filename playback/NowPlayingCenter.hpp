#pragma once
// The system-wide "now playing" information (title, artist, artwork) that a desktop shell or lock
// screen shows. The default centre records what it is given and announces each replacement, so a
// desktop adapter (MPRIS) can publish it without the centre knowing of any bus.

#include "platform/Value.hpp"

#include <memory>
#include <vector>

namespace media {

namespace nowplaying {
inline constexpr const char* Title = "title";     // text
inline constexpr const char* Artist = "artist";   // text
inline constexpr const char* Album = "album";     // text
inline constexpr const char* Artwork = "artwork"; // an image object
// The artwork as a file:// address of the image in the cache, for desktops that show it.
inline constexpr const char* ArtworkUrl = "artworkUrl";
// Posted by the recording centre on the main loop with the new information as userInfo.
inline constexpr const char* DidChangeNotification = "NowPlayingInfoDidChangeNotification";
} // namespace nowplaying

// Main thread only.
class NowPlayingCenter {
public:
    virtual ~NowPlayingCenter() = default;
    // Replaces the whole information.
    virtual void setNowPlayingInfo(const platform::Dictionary& info) = 0;
    virtual platform::Dictionary nowPlayingInfo() const = 0;

    static NowPlayingCenter& defaultCenter();
    // nullptr restores a fresh recording centre.
    static void setDefaultCenter(std::shared_ptr<NowPlayingCenter> center);
};

// Keeps the current information and every replacement it was given, oldest first.
class RecordingNowPlayingCenter : public NowPlayingCenter {
public:
    void setNowPlayingInfo(const platform::Dictionary& info) override;
    platform::Dictionary nowPlayingInfo() const override { return info_; }
    const std::vector<platform::Dictionary>& history() const { return history_; }

private:
    // Bounds the history of a long session; only the newest entries matter to anyone reading it.
    static constexpr size_t MaxHistory = 64;
    platform::Dictionary info_;
    std::vector<platform::Dictionary> history_;
};

} // namespace media
