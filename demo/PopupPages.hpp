#pragma once
// The pages that the client shows in its popup: a channel's podcast, news ("Aktuelt") and video
// pages and an episode's info page. Each is small, plain HTML whose script drives the app through
// the "rorurudade:" bridge and defines the "zemu" object that the app calls.

#include "demo/DemoLinks.hpp"

#include <optional>
#include <string>

namespace demo {

// "podcast", "recent" or "video" of a channel; nothing for another page or an unknown channel. As
// served by a partner's site (partner), the podcast page says so and has no link to the partner.
std::optional<std::string> navigationPage(const std::string& page, int channelId, const DemoLinks& links,
                                          double now, bool partner = false);
// The info page of an episode by its file name ("<channel>-<programme>-<number>"); nothing when
// the name names no programme.
std::optional<std::string> episodePage(const std::string& name, const DemoLinks& links);
// Where the video page's video is.
inline constexpr const char* VideoPath = "demo/video/skora.webm";

} // namespace demo
