#pragma once
// The process-wide link opener: web addresses open in the modal in-app browser over the main
// screen, every other address goes to the system (which opens only the schemes it allows). Labels
// with link detection open their links through it once the shared browser exists.

#include "ui/ViewController.hpp"

#include <memory>
#include <string>

class KRInAppBrowser {
public:
    static std::shared_ptr<KRInAppBrowser> sharedBrowser();
    // Tests: a fresh shared browser next time.
    static void resetSharedBrowser();

    // The link rule: "http:" or "https:" at the start (case-sensitive) opens in the app.
    static void openURL(const std::string& url);
    // Hands the address to the desktop. When no program of the desktop takes its scheme (a mail
    // link without a mail program), or the opener cannot be started, the listener is told with an
    // alert; an address of a scheme the app never hands on is only logged. True when it went.
    static bool openOutside(const std::string& url);
    // Presents an in-app browser for the address on rootViewController, animated.
    void openUrlInApp(const std::string& url);

    void setRootViewController(std::shared_ptr<ui::ViewController> controller) {
        root_ = std::move(controller);
    }
    std::shared_ptr<ui::ViewController> rootViewController() const { return root_; }

private:
    std::shared_ptr<ui::ViewController> root_;
};
