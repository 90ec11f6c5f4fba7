#pragma once

#include <string>
#include <string_view>

class NSStringNames {
public:
    // The text before the first blank; the whole text when it has none.
    static std::string firstName(std::string_view text);
};
