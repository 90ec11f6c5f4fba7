#pragma once
// The application's identity, in one place: what the launch log, the attribution ping and the web
// engine's User-Agent say about this program.

#include <functional>
#include <string>

namespace appinfo {

inline constexpr const char* BundleIdentifier = "no.skora.radio";
// Version and build number: set by the build from the project's version.
std::string shortVersion();
std::string buildNumber();
// The User-Agent of the web engine: what a page sees in navigator.userAgent. With a window it is
// asked of the window's engine the first time it is wanted (so nothing asks at start); headless,
// and until the engine has answered, it is the text that engine sends on Linux.
std::string webUserAgent();
// Hands done the User-Agent on the main thread: at once when nothing is left to ask, else once the
// source has answered. Main thread only.
void askWebUserAgent(std::function<void(const std::string&)> done);
// Where askWebUserAgent asks, once: a source is given a function to call with its answer, on the
// main thread (nullptr: the text above); an empty answer keeps that text.
using WebUserAgentSource = std::function<void(std::function<void(std::string)> answer)>;
void setWebUserAgentSource(WebUserAgentSource source);

} // namespace appinfo
