/*
 * Builds fonts for the numbered text styles. Each of the 55 table rows pairs a face operation with
 * a phone size, and fontForElement calls that operation, which names the face and doubles the size
 * on a tablet.
 */
#include "radio/ui/UIFontKovra.hpp"

#include "ui/Screen.hpp"

#include <array>

namespace {

// Tablet doubling happens only here, and every public face operation, and so every style, goes
// through it.
ui::Font face(const char* name, double size) {
    return {name, ui::isTablet() ? size * 2 : size};
}

using FaceOperation = ui::Font (*)(double);

// A row: the operation that names the face, and the size it is given before any tablet doubling.
struct Style {
    FaceOperation face;
    double size;
};

// Pointers to the static face operations, so that each table row can name its face in two or three
// letters.
constexpr FaceOperation H = &UIFontKovra::helveticaWithSize, HM = &UIFontKovra::helveticaMediumWithSize,
                        HL = &UIFontKovra::helveticaLightWithSize,
                        HU = &UIFontKovra::helveticaUltraLightWithSize,
                        AM = &UIFontKovra::avenirMediumWithSize,
                        AMI = &UIFontKovra::avenirMediumItalicWithSize,
                        AR = &UIFontKovra::avenirRomanWithSize, AL = &UIFontKovra::avenirLightWithSize;

// Phone sizes; the face operations double them on tablets.
constexpr std::array<Style, 55> Styles{{
    {HL, 14}, {AM, 24}, {AM, 14}, {AMI, 9}, {AM, 12}, {HU, 38}, {HU, 19}, {HU, 15}, {HL, 14}, {HU, 17},
    {HL, 11}, {HL, 11}, {H, 15},  {H, 12},  {HL, 23}, {HU, 25}, {HL, 14}, {HL, 14}, {HM, 14}, {HM, 11},
    {HM, 14}, {HM, 14}, {HM, 11}, {HL, 11}, {HM, 10}, {HL, 10}, {HU, 25}, {HM, 14}, {HM, 11}, {HL, 11},
    {HU, 22}, {H, 11},  {H, 11},  {HL, 10}, {HM, 10}, {HL, 10}, {HM, 11}, {H, 11},  {HL, 11}, {HM, 11},
    {H, 11},  {HM, 11}, {H, 14},  {HL, 11}, {HM, 10}, {HL, 10}, {HM, 11}, {HL, 11}, {HL, 11}, {HL, 11},
    {HU, 20}, {HM, 12}, {HL, 12}, {AR, 24}, {AL, 10},
}};

} // namespace

ui::Font UIFontKovra::helveticaWithSize(double size) {
    return face("HelveticaNeue", size);
}
ui::Font UIFontKovra::helveticaBoldWithSize(double size) {
    return face("HelveticaNeue-Bold", size);
}
ui::Font UIFontKovra::helveticaMediumWithSize(double size) {
    return face("HelveticaNeue-Medium", size);
}
ui::Font UIFontKovra::helveticaLightWithSize(double size) {
    return face("HelveticaNeue-Light", size);
}
ui::Font UIFontKovra::helveticaUltraLightWithSize(double size) {
    return face("HelveticaNeue-UltraLight", size);
}
ui::Font UIFontKovra::avenirMediumWithSize(double size) {
    return face("AvenirNext-Medium", size);
}
ui::Font UIFontKovra::avenirMediumItalicWithSize(double size) {
    return face("AvenirNext-MediumItalic", size);
}
ui::Font UIFontKovra::avenirRomanWithSize(double size) {
    return face("Avenir-Roman", size);
}
ui::Font UIFontKovra::avenirLightWithSize(double size) {
    return face("Avenir-Light", size);
}

ui::Font UIFontKovra::fontForElement(int element) {
    // A negative or too-large number falls back to Light 14, which still goes through face and so
    // becomes 28 on a tablet.
    if (element < 0 || element >= static_cast<int>(Styles.size())) return helveticaLightWithSize(14);
    // Example: element 5 is {HU, 38}, giving HelveticaNeue-UltraLight at 38, or at 76 on a tablet.
    const Style& style = Styles[static_cast<size_t>(element)];
    return style.face(style.size);
}
