#pragma once
// The application's identity, in one place: what the launch log, the attribution ping and the web
// engine's User-Agent say about this program.

#include <string>

namespace appinfo {

inline constexpr const char* BundleIdentifier = "no.skora.radio";
// Version and build number: set by the build from the project's version.
std::string shortVersion();
std::string buildNumber();
// The User-Agent of the web engine: what a page sees in navigator.userAgent. The window host
// replaces it with its engine's own text; headless it is the text that engine sends on Linux.
std::string webUserAgent();
void setWebUserAgent(std::string agent);

} // namespace appinfo
