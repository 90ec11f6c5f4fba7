#include "radio/app/AppInfo.hpp"

#include "platform/ThreadCheck.hpp"

#include <utility>
#include <vector>

#ifndef SKORA_VERSION
#define SKORA_VERSION "0.0.0"
#endif
#ifndef SKORA_BUILD
#define SKORA_BUILD "0"
#endif

namespace appinfo {

namespace {
WebUserAgentSource agentSource;
std::string agentOverride;
// Callers waiting for the source's answer; the question they wait on.
std::vector<std::function<void(const std::string&)>> agentWaiting;
unsigned agentQuestion = 0;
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
    platform::assertMainThread();
    return agentOverride.empty() ? DefaultWebUserAgent : agentOverride;
}

void askWebUserAgent(std::function<void(const std::string&)> done) {
    platform::assertMainThread();
    if (!agentSource && agentWaiting.empty()) return done(webUserAgent());
    agentWaiting.push_back(std::move(done));
    if (agentWaiting.size() > 1) return;
    const unsigned question = agentQuestion;
    std::exchange(agentSource, nullptr)([question](std::string answer) {
        platform::assertMainThread();
        // A source set since the question was asked makes its answer stale.
        if (question != agentQuestion) return;
        agentOverride = std::move(answer);
        for (auto& waiting : std::exchange(agentWaiting, {}))
            waiting(webUserAgent());
    });
}

void setWebUserAgentSource(WebUserAgentSource source) {
    platform::assertMainThread();
    agentSource = std::move(source);
    agentOverride.clear();
    agentWaiting.clear();
    ++agentQuestion;
}

} // namespace appinfo
