#pragma once
// The built-in cover shown for artwork that cannot be loaded: a record on a dark ground, drawn once.

#include <string>

class KRNoCoverArt {
public:
    static constexpr int Size = 300; // pixels; the size of the covers the channel pickers show

    // PNG bytes; the same bytes on every call.
    static const std::string& pngData();
};
