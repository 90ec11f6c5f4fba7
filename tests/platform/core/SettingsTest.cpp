#include "platform/Settings.hpp"

#include "ScratchFolder.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace platform;

namespace {

const std::string_view AllKeys[] = {
    setting::WebHost,         setting::ArtistHost,       setting::AttributionHost,
    setting::CatalogueApiKey, setting::CrashReporterKey, setting::TrackingId,
    setting::ClientTag,       setting::AudioOut,         setting::AppDir};

// No settings file and no overrides unless a test makes them.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto key : AllKeys)
            unsetenv(Settings::environmentName(key).c_str());
        setenv("SKORA_SETTINGS", (scratch / "settings.conf").c_str(), 1);
        Settings::shared().reload();
    }
    void TearDown() override {
        unsetenv("SKORA_SETTINGS");
        for (const auto key : AllKeys)
            unsetenv(Settings::environmentName(key).c_str());
        Settings::shared().reload();
    }
    ScratchFolder scratch;
};

} // namespace

TEST_F(SettingsTest, DefaultsPointAtTheLocalDemoBroadcaster) {
    const auto& s = Settings::shared();
    EXPECT_EQ(s.get(setting::WebHost), "http://127.0.0.1:8642/");
    EXPECT_EQ(s.get(setting::ArtistHost), "http://127.0.0.1:8642/");
    EXPECT_EQ(s.get(setting::AttributionHost), "http://127.0.0.1:8642/");
    EXPECT_EQ(s.get(setting::CatalogueApiKey), "demo-catalogue-key");
    EXPECT_EQ(s.get(setting::CrashReporterKey), "demo-crash-key");
    EXPECT_EQ(s.get(setting::TrackingId), "UA-DEMO-1");
    EXPECT_EQ(s.get(setting::ClientTag), "GqiWvlu");
    EXPECT_EQ(s.get(setting::AudioOut), "device");
    EXPECT_EQ(s.get(setting::AppDir), "");
    EXPECT_EQ(s.get("no such key"), "");
}

TEST_F(SettingsTest, EnvironmentNamesAndSecretKeys) {
    EXPECT_EQ(Settings::environmentName(setting::WebHost), "SKORA_WEB_HOST");
    EXPECT_EQ(Settings::environmentName(setting::CatalogueApiKey), "SKORA_CATALOGUE_API_KEY");
    EXPECT_EQ(Settings::environmentName("app dir"), "SKORA_APP_DIR");
    const auto& s = Settings::shared();
    EXPECT_TRUE(s.isSecret(setting::CatalogueApiKey));
    EXPECT_TRUE(s.isSecret(setting::CrashReporterKey));
    EXPECT_FALSE(s.isSecret(setting::WebHost));
    EXPECT_FALSE(s.isSecret(setting::TrackingId));
    EXPECT_FALSE(s.isSecret(setting::ClientTag));
}

TEST_F(SettingsTest, FileOverridesDefaultsAndEnvironmentOverridesTheFile) {
    ASSERT_TRUE(writeFileAtomically(scratch / "settings.conf", "# local broadcaster\n"
                                                               "\n"
                                                               "  Web Host =  http://127.0.0.1:9000/  \n"
                                                               "tracking id=UA-FILE\r\n"
                                                               "this line has no equals sign\n"
                                                               "client tag = from-file\n"));
    setenv("SKORA_CLIENT_TAG", "from-env", 1);
    LogCapture capture;
    Settings::shared().reload();
    const auto& s = Settings::shared();
    EXPECT_EQ(s.get(setting::WebHost), "http://127.0.0.1:9000/");
    EXPECT_EQ(s.get(setting::TrackingId), "UA-FILE");
    EXPECT_EQ(s.get(setting::ClientTag), "from-env");
    EXPECT_EQ(s.get(setting::ArtistHost), "http://127.0.0.1:8642/");
    EXPECT_TRUE(capture.contains("line 5 of " + (scratch / "settings.conf") + " is not \"key = value\""));
}

TEST_F(SettingsTest, SecretValuesNeverReachTheLog) {
    ASSERT_TRUE(writeFileAtomically(scratch / "settings.conf", "crash reporter key = file-secret-123\n"));
    setenv("SKORA_CATALOGUE_API_KEY", "env-secret-456", 1);
    setenv("SKORA_WEB_HOST", "http://127.0.0.1:7000/", 1);
    LogCapture capture;
    Settings::shared().reload();
    EXPECT_EQ(Settings::shared().get(setting::CatalogueApiKey), "env-secret-456");
    EXPECT_EQ(Settings::shared().get(setting::CrashReporterKey), "file-secret-123");
    EXPECT_TRUE(capture.contains("catalogue api key from SKORA_CATALOGUE_API_KEY"));
    EXPECT_TRUE(capture.contains("http://127.0.0.1:7000/")); // plain values may be shown
    EXPECT_FALSE(capture.contains("secret-"));
}

TEST_F(SettingsTest, WithoutSkoraSettingsTheFileIsReadFromTheConfigFolder) {
    unsetenv("SKORA_SETTINGS");
    setenv("SKORA_APP_DIR", (scratch / "app").c_str(), 1);
    ASSERT_TRUE(ensureFolder(scratch / "app/Config"));
    ASSERT_TRUE(writeFileAtomically(scratch / "app/Config/settings.conf", "audio out = null\n"));
    Settings::shared().reload();
    EXPECT_EQ(Settings::shared().get(setting::AudioOut), "null");
    EXPECT_EQ(Settings::shared().get(setting::AppDir), scratch / "app");
}

TEST_F(SettingsTest, SetChangesAValueUntilTheNextReload) {
    Settings::shared().set(setting::WebHost, "http://127.0.0.1:1/");
    EXPECT_EQ(Settings::shared().get(setting::WebHost), "http://127.0.0.1:1/");
    Settings::shared().reload();
    EXPECT_EQ(Settings::shared().get(setting::WebHost), "http://127.0.0.1:8642/");
}

TEST_F(SettingsTest, WithoutAnAppDirTheFileIsReadFromTheDesktopsConfigFolder) {
    unsetenv("SKORA_SETTINGS");
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", scratch.path.c_str(), 1);
    ensureFolder(scratch / "skora");
    ASSERT_TRUE(writeFileAtomically(scratch / "skora/settings.conf", "web host = http://127.0.0.1:9/\n"));
    Settings::shared().reload();
    const std::string webHost = Settings::shared().get(setting::WebHost);
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(webHost, "http://127.0.0.1:9/");
}
