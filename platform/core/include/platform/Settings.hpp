#pragma once
// Built-in settings with compiled-in defaults that point at the local demo broadcaster. Overridden
// by a settings file (key = value lines; SKORA_SETTINGS names it, else config/settings.conf) and
// then by environment variables. Values of secret keys are never logged.

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace platform {

namespace setting {
// key                                        environment variable
inline constexpr std::string_view WebHost = "web host";                    // SKORA_WEB_HOST
inline constexpr std::string_view ArtistHost = "artist host";              // SKORA_ARTIST_HOST
inline constexpr std::string_view AttributionHost = "attribution host";    // SKORA_ATTRIBUTION_HOST
inline constexpr std::string_view CatalogueApiKey = "catalogue api key";   // SKORA_CATALOGUE_API_KEY
inline constexpr std::string_view CrashReporterKey = "crash reporter key"; // SKORA_CRASH_REPORTER_KEY
inline constexpr std::string_view TrackingId = "tracking id";              // SKORA_TRACKING_ID
inline constexpr std::string_view ClientTag = "client tag";                // SKORA_CLIENT_TAG
inline constexpr std::string_view AdHost = "ad host";                      // SKORA_AD_HOST
inline constexpr std::string_view AnalyticsHost = "analytics host";        // SKORA_ANALYTICS_HOST
inline constexpr std::string_view CrashHost = "crash host";                // SKORA_CRASH_HOST
inline constexpr std::string_view AudioOut = "audio out";                  // SKORA_AUDIO_OUT
inline constexpr std::string_view AppDir = "app dir";                      // SKORA_APP_DIR
inline constexpr std::string_view TwitterWebHost = "twitter web host";     // SKORA_TWITTER_WEB_HOST
// The largest episode download in MiB (whole numbers; 0 or less: no limit).
inline constexpr std::string_view EpisodeDownloadLimit =
    "episode download limit"; // SKORA_EPISODE_DOWNLOAD_LIMIT
} // namespace setting

class Settings {
public:
    static Settings& shared();

    std::string get(std::string_view key) const; // empty when unknown
    void set(std::string_view key, std::string value);
    bool isSecret(std::string_view key) const;
    // Re-reads defaults, file and environment (tests call it after changing the environment).
    void reload();
    static std::string environmentName(std::string_view key); // "web host" -> "SKORA_WEB_HOST"

private:
    Settings();
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> values_;
};

} // namespace platform
