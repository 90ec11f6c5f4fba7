#pragma once
// How the drawer screen fits the "drawer" layout file, made for a 568-point phone, to the screen it
// runs on: a 480-point phone gets shorter pages and a shorter title band; a tablet a taller button
// row, twice a phone's title band and thumbnail strip, and the pages between them. Main thread only.

#include "mainscreen/drawer/KRDrawerOutlets.hpp"

class KRDrawerLayout {
public:
    static constexpr double ShortPhoneContentReduction = 88;
    static constexpr double ShortPhoneTitleHeight = 57;
    // The thumbnail strip lies at the bottom from here on a tablet (where podcast mode lays its
    // return strip), and the play button beside the progress bar of podcast mode.
    static constexpr double TabletTimelineY = 784, TabletPauseButtonY = 690;

    explicit KRDrawerLayout(const KRDrawerOutlets& outlets)
        : outlets_(outlets) {}

    // The layout file is loaded: the title band's height is the file's.
    void loaded();
    // Before the timeline is set up.
    void fitToScreen();
    // When the first timeline is shown: the title band takes its height.
    void revealTitles();

private:
    void layOutTabletBands();

    const KRDrawerOutlets& outlets_;
    // The constant of the title band's height; the band follows it.
    double channelTitleHeightConstraint_ = 0;
};
