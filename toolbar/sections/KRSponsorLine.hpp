#pragma once
// The sponsor line of programme, editorial, weather and traffic elements: the lead-in text, the
// sponsor's name, and the sponsor's logo at the right edge. The logo loads with the section's
// pictures, off the main loop; the line shows it once it has arrived (the line's height never
// depends on it), and a logo that cannot be loaded leaves the line without it.
//
// Main thread only.

#include "platform/Value.hpp"
#include "toolbar/sections/KRSectionPictures.hpp"
#include "ui/View.hpp"

struct KRSponsorLineStyle {
    double labelHeight = 20; // phone value; doubled on tablets
    bool clipsImage = true;
};

class KRSponsorLine {
public:
    // Logo height on phones (doubled on tablets); its width follows the logo's aspect ratio.
    static constexpr double LogoHeight = 20;

    // Adds the line's views to section at y, the logo when pictures holds it (asking for it starts
    // its load).
    static void addToSection(ui::View& section, const platform::Value& sponsor, double y,
                             const KRSponsorLineStyle& style, KRSectionPictures& pictures);
    // Where the logo goes for a picture of that size, at the line's y.
    static ui::Rect logoFrame(ui::Size image, double y);
};
