/*
 * Routes links: openURL sends addresses beginning "http:" or "https:" to the shared browser, which
 * presents a new web browser controller on its root view controller. Every other address goes to
 * openOutside, which asks ui::Application and alerts the listener when an allowed scheme has no
 * opener. The shared browser sits in one function-local static, is made on the main thread on
 * first use and installs the label link handler each time it is made.
 */
#include "radio/ui/KRInAppBrowser.hpp"

#include "platform/Log.hpp"
#include "platform/ThreadCheck.hpp"
#include "platform/Url.hpp"
#include "ui/AlertView.hpp"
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
    // Also runs after resetSharedBrowser, so a fresh browser installs the link handler again.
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
    openOutside(url);
}

bool KRInAppBrowser::openOutside(const std::string& url) {
    ui::Application& application = ui::Application::shared();
    const std::string scheme = ui::urlScheme(url);
    // Schemes outside the allowed set get no alert; the result of Application::openURL is returned
    // as it is.
    if (!ui::Application::allowedSchemes().count(scheme)) return application.openURL(url); // logs why
    if (application.canOpenURL(url) && application.openURL(url)) return true;
    platform::logf("KRInAppBrowser: no program opens %s addresses", scheme.c_str());
    std::string message = "Ingen app på maskinen kan åpne lenken.";
    if (scheme == "mailto") {
        // The address without its scheme and any subject or body, as the listener would write it.
        const std::string to = url.substr(url.find(':') + 1, url.find('?') - url.find(':') - 1);
        const std::string shown = platform::unescapePercent(to).value_or(to);
        message = shown.empty() ? "Det finnes ikke noe e-postprogram på maskinen."
                                : "Det finnes ikke noe e-postprogram på maskinen. Skriv til " + shown +
                                      " fra e-posten din.";
    }
    auto alert = std::make_shared<ui::AlertView>("Kan ikke åpne lenken", message);
    alert->setCancelButton("Ok");
    alert->show();
    return false;
}

void KRInAppBrowser::openUrlInApp(const std::string& url) {
    platform::assertMainThread();
    // Without a root view controller nothing is shown and the address is only logged, in its
    // loggable form.
    if (!root_) {
        platform::logf("KRInAppBrowser: no view controller to show %s",
                       platform::loggableAddress(url).c_str());
        return;
    }
    root_->presentViewController(std::make_shared<ui::WebBrowserViewController>(url), true);
}
