#pragma once
// Where a Twitter screen name opens: the Twitter program when one is installed, else the profile on
// the web (its host a setting). The name comes from the broadcaster's documents, so it is escaped
// before it becomes part of an address: "a&b" cannot add a parameter, "../x" cannot leave the
// profile path.

#include <string>
#include <string_view>

class KRTwitterLink {
public:
    // "@" signs are dropped from the name first ("@kanal" and "kanal" are one account).
    static std::string linkForScreenName(std::string_view screenName);
};
