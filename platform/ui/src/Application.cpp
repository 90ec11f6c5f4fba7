/*
 * Opens addresses through a replaceable opener after checking their scheme against a fixed
 * allow-list. The shared Application starts with an opener that hands the address to xdg-open, and
 * it answers whether a scheme can be opened by asking GIO for a default handler. urlScheme
 * extracts and lowercases the scheme, so the allow-list check ignores case.
 */
#include "ui/Application.hpp"

#include "platform/Log.hpp"

#include <cctype>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace ui {

std::string urlScheme(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += static_cast<char>(std::tolower(c));
    }
    return scheme;
}

const std::set<std::string, std::less<>>& Application::allowedSchemes() {
    // Web pages (in the desktop's browser), mail and telephone links, and the applications the info
    // panel links to.
    static const std::set<std::string, std::less<>> schemes{"http", "https",   "mailto",
                                                            "tel",  "twitter", "spotify"};
    return schemes;
}

Application& Application::shared() {
    static Application application;
    return application;
}

Application::Application()
    : opener_(std::make_shared<XdgUrlOpener>()) {}

void Application::setOpener(std::shared_ptr<UrlOpener> opener) {
    // A null opener restores the xdg-open one, so opener_ is never null.
    opener_ = opener ? std::move(opener) : std::make_shared<XdgUrlOpener>();
}

bool Application::openURL(const std::string& url) {
    std::string scheme = urlScheme(url);
    // An empty scheme is not in the set, so malformed addresses are refused here.
    if (!allowedSchemes().count(scheme)) {
        platform::logf("Application: not opening an address with scheme \"%s\"", scheme.c_str());
        return false;
    }
    return opener_->open(url);
}

bool Application::canOpenURL(const std::string& url) {
    std::string scheme = urlScheme(url);
    return allowedSchemes().count(scheme) && opener_->canOpenScheme(scheme);
}

bool XdgUrlOpener::open(const std::string& url) {
    // The address is one argument of its own; it starts with a scheme letter, never with "-".
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH; success means only that xdg-open started, not that the address
    // was opened.
    int result = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (result != 0) {
        platform::logf("Application: xdg-open could not be started (error %d)", result);
        return false;
    }
    // Reap the child so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool XdgUrlOpener::canOpenScheme(const std::string& scheme) {
    GAppInfo* info = g_app_info_get_default_for_uri_scheme(scheme.c_str());
    if (!info) return false;
    // GIO returns a new reference, which is dropped once its existence is known.
    g_object_unref(info);
    return true;
}

} // namespace ui
