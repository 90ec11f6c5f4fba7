#include "platform/Settings.hpp"

#include "FolderPaths.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {

struct Default {
    std::string_view key;
    std::string_view value;
};

// Everything points at the local demo broadcaster until a settings file or the environment says
// otherwise. The keys are demo values, not real credentials.
constexpr std::array Defaults{
    Default{setting::WebHost, "http://127.0.0.1:8642/"},
    Default{setting::ArtistHost, "http://127.0.0.1:8642/"},
    Default{setting::AttributionHost, "http://127.0.0.1:8642/"},
    Default{setting::CatalogueApiKey, "demo-catalogue-key"},
    Default{setting::CrashReporterKey, "demo-crash-key"},
    Default{setting::TrackingId, "UA-DEMO-1"},
    Default{setting::ClientTag, "GqiWvlu"},
    Default{setting::AdHost, "http://127.0.0.1:8642/"},
    Default{setting::AnalyticsHost, "http://127.0.0.1:8642/"},
    // Crash reports go only over https to a host that is set; none by default.
    Default{setting::CrashHost, ""},
    Default{setting::AudioOut, "device"},
    Default{setting::AppDir, ""},
    // Twitter profiles open on the web when no Twitter program is installed.
    Default{setting::TwitterWebHost, "https://twitter.com/"},
    // A three-hour programme at 320 kbit/s is 430 MiB: 1 GiB leaves room for any audio episode and
    // caps what a hostile or broken server can make us write to the listener's disk.
    Default{setting::EpisodeDownloadLimit, "1024"},
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string lowerText(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

const char* environment(const std::string& name) {
    return std::getenv(name.c_str());
}

// Where the settings file is: SKORA_SETTINGS, else settings.conf in the config folder of the root
// that the environment gives (the file cannot move the folder it is read from).
std::string settingsFilePath() {
    if (const char* path = environment("SKORA_SETTINGS"); path && *path) return path;
    std::string root = detail::explicitFolderRoot();
    if (root.empty()) {
        // The app dir cannot come from the file being looked for: only the environment or the default.
        const char* appDir = environment(Settings::environmentName(setting::AppDir));
        if (appDir)
            root = appDir;
        else
            for (const auto& d : Defaults)
                if (d.key == setting::AppDir) root = d.value;
    }
    return joinPath(detail::configFolderPath(root), "settings.conf");
}

} // namespace

Settings& Settings::shared() {
    static auto* settings = new Settings();
    return *settings;
}

Settings::Settings() {
    reload();
}

std::string Settings::get(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void Settings::set(std::string_view key, std::string value) {
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
}

bool Settings::isSecret(std::string_view key) const {
    if (key == setting::CatalogueApiKey || key == setting::CrashReporterKey) return true;
    const std::string lower = lowerText(key);
    for (const std::string_view word : {"key", "password", "secret", "token"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::string Settings::environmentName(std::string_view key) {
    std::string name = "SKORA_";
    for (const char c : key) {
        if (c >= 'a' && c <= 'z')
            name += char(c - 'a' + 'A');
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            name += c;
        else
            name += '_';
    }
    return name;
}

void Settings::reload() {
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& d : Defaults)
        values.emplace(d.key, d.value);
    std::vector<std::string> lines; // logged once the lock is released

    const std::string path = settingsFilePath();
    if (const auto text = readFile(path)) {
        size_t count = 0, number = 0;
        std::string_view rest(*text);
        while (!rest.empty()) {
            ++number;
            const size_t end = rest.find('\n');
            const std::string_view line = trim(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (line.empty() || line.front() == '#') continue;
            const size_t equals = line.find('=');
            const std::string key = lowerText(trim(line.substr(0, equals)));
            if (equals == std::string_view::npos || key.empty()) {
                lines.push_back("Settings: line " + std::to_string(number) + " of " + path +
                                " is not \"key = value\"; ignored");
                continue;
            }
            values.insert_or_assign(key, std::string(trim(line.substr(equals + 1))));
            ++count;
        }
        lines.push_back("Settings: read " + path + " (" + std::to_string(count) +
                        (count == 1 ? " value)" : " values)"));
    } else if (environment("SKORA_SETTINGS")) {
        lines.push_back("Settings: cannot read " + path);
    }

    for (auto& [key, value] : values) {
        if (const char* overridden = environment(environmentName(key))) {
            value = overridden;
            lines.push_back("Settings: " + key + " from " + environmentName(key) +
                            (isSecret(key) ? std::string() : " = " + value));
        }
    }
    {
        std::lock_guard lock(mutex_);
        values_ = std::move(values);
    }
    for (const auto& line : lines)
        log(line);
}

} // namespace platform
