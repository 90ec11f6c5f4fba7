#pragma once
// The system-wide "now playing" information (title, artist, artwork) that a desktop shell or lock
// screen shows. The default centre keeps what it is given and announces each replacement, so a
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
// Posted by the default centre on the main loop with the new information as userInfo.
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
    // nullptr restores a fresh default centre.
    static void setDefaultCenter(std::shared_ptr<NowPlayingCenter> center);
};

// Keeps the current information only: each replacement lets go of the one before, pictures
// included (a long session on a fast schedule replaces the artwork every few seconds).
class DefaultNowPlayingCenter : public NowPlayingCenter {
public:
    void setNowPlayingInfo(const platform::Dictionary& info) override;
    platform::Dictionary nowPlayingInfo() const override { return info_; }

private:
    platform::Dictionary info_;
};

// Also keeps every replacement it was given, oldest first, for tests that follow the sequence.
class RecordingNowPlayingCenter : public DefaultNowPlayingCenter {
public:
    void setNowPlayingInfo(const platform::Dictionary& info) override;
    const std::vector<platform::Dictionary>& history() const { return history_; }

private:
    static constexpr size_t MaxHistory = 64;
    std::vector<platform::Dictionary> history_;
};

} // namespace media
