/*
 * Gives every catalogue test the same isolated world: settings aimed at a loopback server with a
 * fixed api key, a temporary resource folder, a freshly opened persistent cache installed as the
 * shared one, and a reset skin manager. SetUp saves the previous host and key and TearDown
 * restores them, then clears the shared cache, skin manager, resource folder and named image
 * cache. replaceBase and fixture help tests build catalogue documents that point at the server.
 */
#pragma once
// A temporary app folder, the virtual clock, a loopback server as the web host, fresh shared stores
// and a phone screen, for every catalogue test.

#include "../images/ImageTestSupport.hpp"
#include "../store/TempAppRoot.hpp"
#include "TestServer.hpp"
#include "platform/Folders.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/catalogue/KRBackgroundSkinManager.hpp"
#include "radio/store/RNPersistentDataCache.hpp"
#include "ui/Image.hpp"
#include "ui/Screen.hpp"

#include <gtest/gtest.h>
#include <string>

inline std::string replaceBase(std::string text, const std::string& base) {
    for (auto at = text.find("{{BASE}}"); at != std::string::npos; at = text.find("{{BASE}}", at))
        text.replace(at, 8, base);
    return text;
}

inline std::string fixture(const std::string& name) {
    // A missing fixture yields an empty string rather than failing.
    return platform::readFile(std::string(CATALOGUE_FIXTURES) + "/" + name).value_or("");
}

class CatalogueTest : public ::testing::Test {
protected:
    static constexpr const char* ApiKey = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";

    void SetUp() override {
        auto& settings = platform::Settings::shared();
        // Saved so TearDown can put back values that outlive the fixture.
        savedHost_ = settings.get(platform::setting::WebHost);
        savedKey_ = settings.get(platform::setting::CatalogueApiKey);
        settings.set(platform::setting::WebHost, server.url("/"));
        settings.set(platform::setting::CatalogueApiKey, ApiKey);
        resources_ = root.path() + "/resources";
        platform::ensureFolder(resources_);
        platform::Folders::setResources(resources_);
        // Cleared so that no image named in an earlier test's resource folder answers in this one.
        ui::Image::clearNamedCache();
        cache = std::make_shared<RNPersistentDataCache>();
        cache->openWithFileName(RNPersistentDataCache::FileName);
        // The cache is opened before it is installed, so the code under test never sees an
        // unopened shared cache.
        RNPersistentDataCache::setSharedCache(cache);
        KRBackgroundSkinManager::resetSharedManager();
    }
    void TearDown() override {
        auto& settings = platform::Settings::shared();
        settings.set(platform::setting::WebHost, savedHost_);
        settings.set(platform::setting::CatalogueApiKey, savedKey_);
        RNPersistentDataCache::setSharedCache(nullptr);
        KRBackgroundSkinManager::resetSharedManager();
        platform::Folders::setResources("");
        ui::Image::clearNamedCache();
    }
    // A built-in image of the app's resources.
    void addResource(const std::string& name, int width, int height) {
        platform::writeFileAtomically(platform::joinPath(resources_, name), pngBytes(width, height));
    }
    std::string base() const { return server.url(""); }

    TempAppRoot root;
    platform::ScopedManualRunLoop loop;
    // A 320x568-point screen at scale 2, which the image loader tests size logos and wallpapers
    // against.
    ui::ScopedScreen screen{ui::Size{320, 568}, 2};
    testsupport::TestServer server;
    std::shared_ptr<RNPersistentDataCache> cache;

private:
    std::string resources_;
    std::string savedHost_;
    std::string savedKey_;
};
