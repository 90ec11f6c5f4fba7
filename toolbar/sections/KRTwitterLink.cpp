/*
 * Turns a screen name into an address: "@" signs removed, then the Twitter scheme when the system
 * can open it, otherwise the web host from settings with the name as the last path part.
 */
#include "toolbar/sections/KRTwitterLink.hpp"

#include "platform/Settings.hpp"
#include "platform/Url.hpp"
#include "ui/Application.hpp"

std::string KRTwitterLink::linkForScreenName(std::string_view screenName) {
    std::string name;
    for (char c : screenName)
        if (c != '@') name += c;
    // The installed program gets the name escaped as a query value.
    if (ui::Application::shared().canOpenURL("twitter://"))
        return "twitter://user?screen_name=" + platform::escapeQueryComponent(name);
    std::string host = platform::Settings::shared().get(platform::setting::TwitterWebHost);
    // Adds the slash when the setting lacks it, so hosts "h" and "h/" both give "h/kanal".
    if (!host.ends_with('/')) host += '/';
    return host + platform::escapeUnreserved(name);
}
