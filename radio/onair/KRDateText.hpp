#pragma once
// The numeric date texts that nearly every element of the service documents carries, read without
// ICU: "yyyy-MM-dd HH:mm:ss", the same with " +hhmm", and "yyyy-MM-dd'T'HH:mm:ss'Z'" with or without a
// fraction of 1 to 9 digits before the "Z" (read to the millisecond, as the pattern reads it), all in
// GMT. Only exact, in-range texts are taken; anything else is left to the full pattern list.

#include "platform/Value.hpp"

#include <optional>
#include <string_view>

class KRDateText {
public:
    static std::optional<platform::Moment> readNumeric(std::string_view text);
};
