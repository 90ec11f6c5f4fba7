#pragma once
// The system-wide "now playing" information (title, artist, artwork) that a desktop shell or lock
// screen shows. The window host will publish it over D-Bus; until then the default centre records
// what it is given.

#include "platform/Value.hpp"

#include <memory>
#include <vector>

namespace media {

namespace nowplaying {
inline constexpr const char* Title = "title";     // text
inline constexpr const char* Artist = "artist";   // text
inline constexpr const char* Artwork = "artwork"; // an image object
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
