#pragma once
// The header strip over a banner ad: the ad manager's title across the strip, its "Close" at the
// right end in red, both in the screens' font; a tap on "Close" runs the manager's close. A new strip
// goes over each banner. Main thread only.

#include "radio/ads/KRAdManager.hpp"
#include "ui/View.hpp"

class KRAdHeaderPresenter {
public:
    // The strip's height on phones and tablets.
    static constexpr double HeaderHeight = 30, HeaderHeightTablet = 60;

    static ui::ViewPtr makeHeader(const KRAdManager::Header& ad);
};
