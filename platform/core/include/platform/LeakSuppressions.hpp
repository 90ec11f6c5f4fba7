#pragma once
// Include once per program, in the file that holds main: it defines the leak checker's hook.
//
// Fontconfig keeps its configuration for the life of the process (text measurement, rendering and
// the demo's artwork all load it); under the leak checker of sanitizer builds that reads as a leak of
// whoever came first. The web engine's script runtime keeps process-wide tables the same way, even
// for a page that ran no script of ours.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libjavascriptcoregtk\n";
}
