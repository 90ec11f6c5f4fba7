/*
 * Gives indicators a default log name built from the object's address, cut to 63 characters.
 */
#include "playback/KRPlaybackIndicatorDelegate.hpp"

#include <cstdio>

std::string KRPlaybackIndicatorDelegate::description() const {
    char text[64];
    std::snprintf(text, sizeof text, "<KRPlaybackIndicatorDelegate: %p>", static_cast<const void*>(this));
    return text;
}
