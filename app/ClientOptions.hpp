#pragma once
// Command line of skora-radio, and of skora-radio-review, which takes the review options (the
// toolbar, Speak Up and podcast screens alone) that skora-radio refuses.

#include <optional>
#include <string>
#include <vector>

struct ClientOptions {
    std::string host;     // web host (and artist host); empty: the settings
    std::string audioOut; // device | null | FILE.wav; empty: the settings
    std::optional<double> duration;
    std::string appDir;                     // empty: the settings / XDG folders
    std::string channel;                    // empty: the first channel
    std::string renderTest;                 // PNG path: draw the sample screen and exit
    std::string speakUp;                    // a file to send as a Speak Up contribution, then exit
    std::optional<std::string> name;        // the listener's, for --speak-up; else the one saved
    std::optional<std::string> phone;       // likewise
    std::optional<std::string> description; // for --speak-up
    std::string speakUpScreen;              // start | recorder | photo | form: show the Speak Up screen there
    std::optional<long> podcasts;           // station id: list its podcasts instead of playing live radio
    int playEpisode = 0;                    // with podcasts: play this recent episode (from 1)
    int downloadEpisode = 0;                // with podcasts: download this recent episode (from 1)
    // The toolbar with this tab open in place of the channel list; on its Radio tab the newest
    // timeline entry of toolbarElement's type ("News", "Program", ...) when given, else what is on air.
    std::optional<int> toolbarTab;
    std::string toolbarElement;
    std::optional<long> podcastScreen; // station id: show the podcast panel (a review screen)
    int podcastPage = 0;               // with podcastScreen: 0 programmes, 1 recent, 2 downloads
    bool headless = false;             // no window even when a display is present
    std::string screen;                // "classic": the classic main screen; else the default screen
    bool tablet = false;               // a tablet-sized window (768 x 1024 points) in place of a phone's
    std::string screenshot;            // PNG path: what the window shows, saved after `after` seconds
    double after = 5;
    bool help = false;
    std::string error; // set when the command line does not parse

    static ClientOptions parse(const std::vector<std::string>& args);
    static const char* usage();
    static const char* reviewUsage();
    // --toolbar-tab, --podcast-screen or --speak-up-screen: a screen for review.
    bool asksForReview() const;
    // Whether this run opens a window: a display is present and nothing asks for a run without one.
    bool wantsWindow() const;
};
