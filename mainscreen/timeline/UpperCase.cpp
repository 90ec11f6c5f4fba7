/*
 * Upper-cases UTF-8 text through GLib, and returns invalid text unchanged.
 */
#include "mainscreen/timeline/UpperCase.hpp"

#include <glib.h>

std::string upperCased(std::string_view text) {
    if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
    gchar* upper = g_utf8_strup(text.data(), static_cast<gssize>(text.size()));
    std::string result(upper);
    // GLib allocated the copy, so it is freed here.
    g_free(upper);
    return result;
}
