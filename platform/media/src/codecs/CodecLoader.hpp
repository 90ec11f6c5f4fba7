#pragma once
// The table of the codec module's functions, for the programs' calls into FFmpeg (CodecCalls.cpp).

#include "CodecTable.hpp"

namespace media::codecs {

// Waits for the load (starting it here when nobody has); nullptr when the module cannot be loaded.
const CodecTable* codecTable();

} // namespace media::codecs
