#pragma once
// The dark bar with a title and an arrow that opens an element's web page (editorial, weather and
// traffic elements). Its entry is the last "IncludeURL" entry of the element's social-media list.
//
// Main thread only.

#include "platform/Value.hpp"
#include "ui/View.hpp"

#include <optional>
#include <string>

class KRLinkBar {
public:
    // 60 points high on phones, doubled on tablets.
    static constexpr double Height = 60;

    // The address of the bar for that list (the last "IncludeURL" entry's "Value"); nullopt without one.
    static std::optional<std::string> linkIn(const platform::Value& socialMediaList);
    // Adds the bar at y when the list has an entry; a tap on it opens the entry's address. Returns the
    // y below the bar (y without one).
    static double addToSection(ui::View& section, const platform::Value& socialMediaList, double y);
};
