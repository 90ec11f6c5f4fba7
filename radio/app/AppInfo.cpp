#include "radio/app/AppInfo.hpp"

#include <mutex>
#include <utility>

#ifndef SKORA_VERSION
#define SKORA_VERSION "0.0.0"
#endif
#ifndef SKORA_BUILD
#define SKORA_BUILD "0"
#endif

namespace appinfo {

namespace {
std::mutex agentMutex;
std::function<std::string()> agentSource;
std::string agentOverride;
// The form WebKitGTK 6 writes on Linux for an x86_64 desktop.
constexpr const char* DefaultWebUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15";
} // namespace

std::string shortVersion() {
    return SKORA_VERSION;
}
std::string buildNumber() {
    return SKORA_BUILD;
}

std::string webUserAgent() {
    std::lock_guard lock(agentMutex);
    if (agentSource) agentOverride = std::exchange(agentSource, nullptr)();
    return agentOverride.empty() ? DefaultWebUserAgent : agentOverride;
}

void setWebUserAgentSource(std::function<std::string()> source) {
    std::lock_guard lock(agentMutex);
    agentSource = std::move(source);
    agentOverride.clear();
}

} // namespace appinfo
