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
// asked of the window's engine the first time it is wanted (which loads the engine, so nothing
// asks at start); headless it is the text that engine sends on Linux.
std::string webUserAgent();
// Where webUserAgent asks, once (nullptr: the text above); an empty answer keeps that text.
void setWebUserAgentSource(std::function<std::string()> source);

} // namespace appinfo
