#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

// Fontconfig keeps its configuration for the life of the process (text measurement, rendering and
// the demo's artwork all load it); under the leak checker that reads as a leak of whoever came first.
// The web engine's script runtime keeps process-wide tables the same way, even for a page that ran
// no script of ours.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libjavascriptcoregtk\n";
}

int main(int argc, char** argv) {
    // A comma decimal separator and a zone an hour (or two) off GMT catch locale and zone leaks.
    setenv("TZ", "Europe/Oslo", 1);
    tzset();
    if (!std::setlocale(LC_ALL, "nb_NO.UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
