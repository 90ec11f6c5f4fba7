// Fontconfig keeps its configuration for the life of the process; under the leak checker that
// reads as a leak of the artwork painter.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
