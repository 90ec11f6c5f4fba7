#pragma once
// How large a remote picture is decoded: no larger than the view that shows it needs on this screen.
// A picture of any size on the wire (a 196 KB PNG can hold 8192 x 8192 pixels, 256 MB decoded) then
// costs what its view shows.

#include "ui/Geometry.hpp"
#include "ui/Image.hpp"
#include "ui/View.hpp"

#include <cstdint>
#include <span>

struct KRImageBound {
    // The view's size in points; a side of 0 is free (a picture as wide as its column, of any height).
    ui::Size points;
    // The view fills itself with the picture (aspect fill): it must cover both sides. Otherwise it
    // fits inside them.
    bool cover = true;

    static KRImageBound filling(ui::Size points) { return {points, true}; }
    static KRImageBound fitting(ui::Size points) { return {points, false}; }
    // As wide as the screen at most: pictures of the panels and pages, which never show wider.
    static KRImageBound screenWide();
    // The timeline's large pictures: square, as wide as the screen, filled.
    static KRImageBound screenSquare();
    // What an image view shows: its size once laid out (filling for the scaling content modes), else
    // as wide as the screen.
    static KRImageBound forView(const ui::View& view);

    // Decodes PNG or JPEG bytes within this bound, in pixels of the main screen; the image keeps
    // scale 1 (a pixel a point), as the views that show it expect. nullptr when they do not decode.
    ui::ImagePtr decode(std::span<const std::uint8_t> bytes) const;
    ui::PixelSize pixels() const;
};
