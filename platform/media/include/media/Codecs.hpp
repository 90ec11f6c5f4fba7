#pragma once
// FFmpeg, which decodes, encodes and converts every sound and picture here, pulls in some 135
// shared objects. In the listener's programs it is a module of their own, libskora-media.so beside
// the program (a program in the build tree takes the one the build made), loaded by the first call
// that needs it or, earlier, on a thread of its own by startLoadingCodecs(): a program that starts
// the load first thing has it ready by the time its stream's first bytes arrive. A call made while
// the load runs waits for it. Without the module one log line says why, and every decode, encode
// and conversion fails as the library's own calls fail (no sound, recording or picture), with no
// crash. Other programs (tests, the demo, benchmarks) link FFmpeg itself, and this does nothing.

namespace media {

// Returns at once; later calls do nothing.
void startLoadingCodecs();

} // namespace media
