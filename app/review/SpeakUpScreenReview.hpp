#pragma once
// The Speak Up screen on its own in the window, in its toolbar panel under a title bar, opened on
// one of its panels ("start", "recorder", "photo" or "form"), so that a person can look at it and
// use it (a contribution goes to the broadcaster's FTP server named in its settings document).
// Main thread only.

#include "host/Host.hpp"

#include <memory>
#include <string>

class KRToolbarSpeakUpPanel;

class SpeakUpScreenReview {
public:
    SpeakUpScreenReview(host::Host& host, std::string panel, std::string channel);
    void start();

private:
    host::Host& host_;
    std::string panel_;
    std::string channel_;
    std::shared_ptr<KRToolbarSpeakUpPanel> speakUp_;
};
