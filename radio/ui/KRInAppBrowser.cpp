#include "radio/ui/KRInAppBrowser.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "ui/Application.hpp"
#include "ui/LinkLabel.hpp"
#include "ui/WebBrowserViewController.hpp"

namespace {
std::shared_ptr<KRInAppBrowser>& shared() {
    static std::shared_ptr<KRInAppBrowser> browser;
    return browser;
}
} // namespace

std::shared_ptr<KRInAppBrowser> KRInAppBrowser::sharedBrowser() {
    platform::assertMainThread();
    if (!shared()) {
        shared() = std::make_shared<KRInAppBrowser>();
        // Links found in label texts open by the same rule.
        ui::LinkLabel::setDefaultLinkHandler([](const std::string& url) { openURL(url); });
    }
    return shared();
}

void KRInAppBrowser::resetSharedBrowser() {
    shared().reset();
}

void KRInAppBrowser::openURL(const std::string& url) {
    platform::logf("--> Opening URL: %s", platform::loggableAddress(url).c_str());
    if (url.starts_with("http:") || url.starts_with("https:")) {
        sharedBrowser()->openUrlInApp(url);
        return;
    }
    ui::Application::shared().openURL(url);
}

void KRInAppBrowser::openUrlInApp(const std::string& url) {
    platform::assertMainThread();
    if (!root_) {
        platform::logf("KRInAppBrowser: no view controller to show %s",
                       platform::loggableAddress(url).c_str());
        return;
    }
    root_->presentViewController(std::make_shared<ui::WebBrowserViewController>(url), true);
}
