#pragma once
// What the section tests share: a virtual clock, a link opener that records instead of opening, a
// presenter for the in-app browser, contexts made from small documents, and finders on the view
// tree.

#include "platform/ManualRunLoop.hpp"
#include "platform/Value.hpp"
#include "radio/context/KRInfoPanelContext.hpp"
#include "radio/images/KRImageQ.hpp"
#include "radio/ui/KRInAppBrowser.hpp"
#include "toolbar/sections/KRToolbarInfoSection.hpp"
#include "ui/Application.hpp"
#include "ui/Label.hpp"
#include "ui/ViewController.hpp"
#include "ui/WebBrowserViewController.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace sectiontest {

struct RecordingOpener : ui::UrlOpener {
    std::vector<std::string> opened;
    std::vector<std::string> openableSchemes{"mailto", "tel", "spotify"};
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    bool canOpenScheme(const std::string& scheme) override {
        for (const auto& s : openableSchemes)
            if (s == scheme) return true;
        return false;
    }
};

class SectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application::shared().setOpener(opener);
        KRInAppBrowser::resetSharedBrowser();
        KRInAppBrowser::sharedBrowser()->setRootViewController(presenter);
    }
    void TearDown() override {
        ui::Application::shared().setOpener(nullptr);
        KRInAppBrowser::resetSharedBrowser();
        // Loads a test started end with it, not in the next test's loop.
        KRImageQ::resetSharedQ();
    }

    // The address the in-app browser was asked to show, empty when none.
    std::string presentedUrl() const {
        auto shown =
            std::dynamic_pointer_cast<ui::WebBrowserViewController>(presenter->presentedViewController());
        return shown ? shown->url() : "";
    }

    static std::shared_ptr<KRInfoPanelContext> contextWith(const std::string& type,
                                                           const std::string& json = "{}") {
        auto context = std::make_shared<KRInfoPanelContext>();
        context->elementType = type;
        auto doc = platform::Value::fromJson(json);
        EXPECT_TRUE(doc && doc->isDictionary()) << json;
        if (doc && doc->isDictionary()) context->contentDict = doc->dictionary();
        return context;
    }
    static platform::Value json(const std::string& text) {
        auto doc = platform::Value::fromJson(text);
        EXPECT_TRUE(doc) << text;
        return doc ? *doc : platform::Value();
    }

    platform::ScopedManualRunLoop loop;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
    std::shared_ptr<ui::ViewController> presenter = std::make_shared<ui::ViewController>();
};

// Every view of the tree below root (root left out) of class T, depth first.
template <class T> std::vector<std::shared_ptr<T>> all(const ui::View& root) {
    std::vector<std::shared_ptr<T>> found;
    for (const auto& child : root.subviews()) {
        if (auto typed = std::dynamic_pointer_cast<T>(child)) found.push_back(typed);
        auto deeper = all<T>(*child);
        found.insert(found.end(), deeper.begin(), deeper.end());
    }
    return found;
}

// The first label below root whose text is text (nullptr when none).
inline std::shared_ptr<ui::Label> labelWithText(const ui::View& root, const std::string& text) {
    for (const auto& label : all<ui::Label>(root))
        if (label->text() == text) return label;
    return nullptr;
}

// Texts of the labels directly below root, in order (buttons' own labels left out).
inline std::vector<std::string> labelTexts(const ui::View& root) {
    std::vector<std::string> texts;
    for (const auto& child : root.subviews())
        if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) texts.push_back(label->text());
    return texts;
}

} // namespace sectiontest
