#pragma once
// Include once per program, in the file that holds main: it defines the leak checker's hooks.
//
// Fontconfig keeps its configuration for the life of the process (text measurement, rendering and
// the demo's artwork all load it); under the leak checker of sanitizer builds that reads as a leak of
// whoever came first. The web engine's script runtime keeps process-wide tables the same way, even
// for a page that ran no script of ours.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libjavascriptcoregtk\n";
}

// The address sanitizer of g++ 12 takes a thread-local block that a loaded library (the web engine,
// the media module) gets from the C library for one in an old layout whenever its address happens to
// fall at a certain offset in a page, and records a range made of whatever lies before it; the leak
// checker then reads that range at exit and dies ("Tracer caught signal 11"), so a client that showed
// a web page exited 1. Without the interception such blocks are only found through the pointers that
// lead to them.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
