#pragma once
// The numbered text styles and the face operations behind them. Every face operation doubles its
// size on a tablet.

#include "ui/Font.hpp"

class UIFontKovra {
public:
    static ui::Font helveticaWithSize(double size);
    static ui::Font helveticaBoldWithSize(double size);
    static ui::Font helveticaMediumWithSize(double size);
    static ui::Font helveticaLightWithSize(double size);
    static ui::Font helveticaUltraLightWithSize(double size);
    static ui::Font avenirMediumWithSize(double size);
    static ui::Font avenirMediumItalicWithSize(double size);
    static ui::Font avenirRomanWithSize(double size);
    static ui::Font avenirLightWithSize(double size);

    // Styles 0..54; 16, 17 and every other number give Helvetica Neue Light 14.
    static ui::Font fontForElement(int element);
};
