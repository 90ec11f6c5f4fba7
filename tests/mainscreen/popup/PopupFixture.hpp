#pragma once
// A popup panel as the drawer screen has it: made from its layout file, on a screen controller,
// fully shown, with the web host setting pointing at a fixed origin and every block recorded.

#include "mainscreen/drawer/MainScreenLayouts.hpp"
#include "mainscreen/popup/KRPopupContentView.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "radio/shell/KRAppDelegate.hpp"
#include "ui/Application.hpp"

#include <gtest/gtest.h>
#include <set>
#include <vector>

struct RecordingOpener : ui::UrlOpener {
    std::vector<std::string> opened;
    // Schemes no program of the desktop takes.
    std::set<std::string> unhandled;
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool canOpenScheme(const std::string& scheme) override { return !unhandled.count(scheme); }
};

struct PopupRecord {
    int closed = 0, pausedStream = 0, relayouts = 0;
    std::vector<KRBridgeParameters> played;
    std::vector<std::optional<KRBridgeParameters>> paused;
};

class PopupFixture : public ::testing::Test {
protected:
    static constexpr const char* WebHost = "http://127.0.0.1:8642/";

    void SetUp() override {
        registerMainScreenLayoutClasses();
        platform::Settings::shared().set(platform::setting::WebHost, WebHost);
        ui::Application::shared().setOpener(opener);
        popup = KRPopupContentView::fromLayout({0, 0, 320, 568});
        root = std::make_shared<ui::ViewController>();
        root->view()->addSubview(popup);
        popup->setRootViewController(root);
        popup->layoutIfNeeded();
        std::shared_ptr<PopupRecord> r = record;
        popup->onCloseButttonTapped = [r] { ++r->closed; };
        popup->onPodcastPlayed = [r](const KRBridgeParameters& p) { r->played.push_back(p); };
        popup->onPodcastPaused = [r](const std::optional<KRBridgeParameters>& p) { r->paused.push_back(p); };
        popup->onPauseStream = [r] { ++r->pausedStream; };
        popup->onRelayoutRequired = [r] { ++r->relayouts; };
    }
    void TearDown() override {
        // Presentations still sliding would hold their controllers until the process ends.
        loop->advance(1);
        ui::Application::shared().setOpener(nullptr);
        platform::Settings::shared().set(platform::setting::WebHost, savedHost_);
    }

    // A navigation the shown page makes, from the given frame of a page at pageUrl.
    bool pageNavigates(const std::string& url, ui::NavigationFrame frame = ui::NavigationFrame::Main,
                       const std::string& pageUrl = "http://127.0.0.1:8642/podcast?channel=p1") {
        return popup->webView()->navigate(
            ui::NavigationRequest{url, ui::NavigationType::LinkClicked, frame, pageUrl, {}});
    }

    std::string savedHost_ = platform::Settings::shared().get(platform::setting::WebHost);
    platform::ScopedManualRunLoop loop;
    platform::LogCapture log;
    KRAppDelegate app;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<PopupRecord> record = std::make_shared<PopupRecord>();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<KRPopupContentView> popup;
};
