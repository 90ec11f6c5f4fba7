/*
 * Used to shorten host names; "Ann Lie" gives "Ann".
 */
#include "radio/onair/NSStringNames.hpp"

std::string NSStringNames::firstName(std::string_view text) {
    return std::string(text.substr(0, text.find(' ')));
}
