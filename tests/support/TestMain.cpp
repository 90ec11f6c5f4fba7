#include "platform/LeakSuppressions.hpp"

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A comma decimal separator and a zone an hour (or two) off GMT catch locale and zone leaks.
    setenv("TZ", "Europe/Oslo", 1);
    tzset();
    if (!std::setlocale(LC_ALL, "nb_NO.UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
