#pragma once
// The demo broadcaster's fixed world: its channels, programmes, hosts, songs and artists. Everything
// the documents say is drawn from these tables, so every run (and every test) sees the same radio.

#include <span>
#include <string>
#include <vector>

namespace demo {

struct Host {
    std::string name;
    std::string slug;
    std::string description;
};

struct Programme {
    std::string name;
    std::string slug;
    std::string description;
    std::vector<int> hosts; // indexes into hosts()
    bool sponsored = false;
};

struct Artist {
    std::string name;
    std::string slug;
    std::string bio;
    std::string twitterName;
};

struct Song {
    std::string musicId;
    std::string title;
    int artist = 0; // index into artists()
};

struct Channel {
    int id = 0;
    std::string name;
    std::string slug;        // stream and artwork names
    std::string titleColour; // "#RRGGBB"
    bool mp3Distribution = false;
    int musicKey = 0;  // semitones above A for the channel's synthesised music
    double tempo = 90; // beats per minute
    std::vector<Programme> programmes;
};

// The four built-in channels, then as many generated ones as setChannelCount() asked for.
std::span<const Channel> channels();
// A catalogue of `count` channels (at least the four built-in ones, at most MaxChannels): the extra
// ones borrow the built-in channels' programmes and music under their own ids, names and slugs.
// Call before a server starts (the server does, from its configuration).
void setChannelCount(size_t count);
constexpr size_t BuiltInChannels = 4;
// Enough for scaling runs of the client; more would only slow the demo's own start.
constexpr size_t MaxChannels = 5000;
std::span<const Host> hosts();
std::span<const Artist> artists();
std::span<const Song> songs();

const Channel* channelById(int id);
const Channel* channelBySlug(std::string_view slug);
const Song* songByMusicId(std::string_view musicId);

} // namespace demo
