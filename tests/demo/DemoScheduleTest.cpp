// The broadcaster's running order, its time texts, its command line and its request log lines.

#include "demo/DemoData.hpp"
#include "demo/DemoOptions.hpp"
#include "demo/DemoTime.hpp"
#include "demo/OnAirSchedule.hpp"
#include "demo/RequestLog.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr double kStart = 1797235200; // 2026-12-14 08:00:00 GMT

} // namespace

TEST(OnAirScheduleTest, ElementsFillEachProgrammeWithoutGapsOnWholeSeconds) {
    // 0.05 minutes gives three-second elements, the shortest tried. Two programmes on either side
    // of the one holding kStart are checked.
    for (double minutes : {0.05, 0.1, 3.5}) {
        demo::OnAirSchedule schedule(*demo::channelById(22), minutes);
        long index = schedule.programmeIndexAt(kStart);
        for (long p = index - 2; p <= index + 2; ++p) {
            auto programme = schedule.programme(p);
            auto elements = schedule.elements(p);
            ASSERT_FALSE(elements.empty());
            EXPECT_EQ(elements.front().start, programme.start);
            EXPECT_EQ(elements.back().stop, programme.stop);
            // Consecutive programmes touch: each starts exactly where the previous one stops.
            EXPECT_EQ(schedule.programme(p + 1).start, programme.stop);
            for (size_t i = 0; i < elements.size(); ++i) {
                EXPECT_LT(elements[i].start, elements[i].stop) << minutes;
                // Every element start must fall on a whole second, even when the element length is
                // fractional.
                EXPECT_EQ(elements[i].start, std::floor(elements[i].start));
                if (i > 0) {
                    EXPECT_EQ(elements[i - 1].stop, elements[i].start);
                }
            }
            // A moment maps to the programme that holds it, also right at its edges.
            EXPECT_EQ(schedule.programmeIndexAt(programme.start), p);
            // A millisecond before stop is still inside the programme, so each programme covers
            // the half-open range [start, stop).
            EXPECT_EQ(schedule.programmeIndexAt(programme.stop - 0.001), p);
        }
    }
}

TEST(OnAirScheduleTest, RunningOrderIsTheSameOnEveryRunAndDiffersBetweenChannels) {
    demo::OnAirSchedule a(*demo::channelById(14), 3.5), b(*demo::channelById(14), 3.5);
    // Two separate schedules on the same channel and element length must give the same 30
    // elements, listed newest first.
    auto first = a.elementsBefore(kStart, 30), second = b.elementsBefore(kStart, 30);
    ASSERT_EQ(first.size(), 30u);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].start, second[i].start);
        EXPECT_EQ(first[i].song, second[i].song);
        if (i > 0) {
            EXPECT_LT(first[i].start, first[i - 1].start) << "newest first";
        }
    }
    // At the same moment, channel 21's current programme must start at a different time than
    // channel 14's.
    demo::OnAirSchedule other(*demo::channelById(21), 3.5);
    EXPECT_NE(other.programme(other.programmeIndexAt(kStart)).start,
              a.programme(a.programmeIndexAt(kStart)).start);
}

TEST(DemoTimeTest, ReadsTheTextsItWritesAndTheClientsForms) {
    // The fraction is dropped when formatting: kStart + 600.7 prints as 08:10:00, always with
    // +0000.
    EXPECT_EQ(demo::formatGmt(kStart + 600.7), "2026-12-14 08:10:00 +0000");
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"2026-12-14 08:10:00 +0000", kStart + 600}, {"2026-12-14 08:10:00", kStart + 600},
        {"2026-12-14T08:10:00Z", kStart + 600},      {"2026-12-14T08:10:00.250Z", kStart + 600.25},
        {"2026-12-14 09:10:00 +0100", kStart + 600}, {"2026-12-14 07:40:00 -0030", kStart + 600},
    };
    for (const auto& c : cases) {
        auto t = demo::parseTime(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_DOUBLE_EQ(*t, c.expected) << c.text;
    }
    // Rejected forms, in order: empty, day-first order, month 13, missing seconds, a time before
    // 1970, an offset with hours only, and trailing text.
    for (const char* bad : {"", "14.12.2026 08:10", "2026-13-14 08:10:00", "2026-12-14 08:10",
                            "1969-12-31 23:59:59", "2026-12-14 08:10:00 +01", "2026-12-14 08:10:00 junk"})
        EXPECT_FALSE(demo::parseTime(bad)) << bad;
}

TEST(DemoOptionsTest, ReadsNumbersWhateverTheLocale) {
    // The test main runs under nb_NO, whose decimal separator is a comma.
    auto o = demo::DemoOptions::parse(
        {"--port", "0", "--minutes-per-element", "0.1", "--ftp-port", "2122", "--api-key", "K", "--verbose"});
    ASSERT_EQ(o.error, "");
    EXPECT_DOUBLE_EQ(o.config.minutesPerElement, 0.1);
    EXPECT_EQ(o.config.upload.port, 2122);
    EXPECT_EQ(o.config.apiKey, "K");
    EXPECT_TRUE(o.config.verbose);
    // Rejected: a non-numeric port, port 70000, which is above 65535, a comma decimal even under
    // the comma locale, a zero element length, an option lacking its value, and an unknown option.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--port", "x"},
                                         {"--port", "70000"},
                                         {"--minutes-per-element", "0,1"},
                                         {"--minutes-per-element", "0"},
                                         {"--ftp-port"},
                                         {"--what"}})
        EXPECT_NE(demo::DemoOptions::parse(bad).error, "") << bad[0];
}

TEST(DemoOptionsTest, AStartTimeSetsTheClockThatRunsOnFromIt) {
    auto o = demo::DemoOptions::parse({"--start-at", "2026-12-14 08:00:00"});
    ASSERT_EQ(o.error, "");
    // The clock starts at the given time and runs on from it, so up to five seconds of test time
    // are allowed.
    const double now = o.config.clock();
    EXPECT_GE(now, kStart);
    EXPECT_LT(now, kStart + 5);
    EXPECT_NE(demo::DemoOptions::parse({"--start-at", "morgen"}).error, "");
    // --start-at without a value is an error as well.
    EXPECT_NE(demo::DemoOptions::parse({"--start-at"}).error, "");
}

TEST(RequestLogTest, LogLinesHideSecretValues) {
    demo::RecordedRequest r;
    r.method = "GET";
    r.path = "/services/MetaContent.asmx/Stations";
    // Only the apiKey value is masked, as ***; detailLevel stays as sent.
    r.query = "apiKey=0123ABCD-0000-1111-2222-333344445555&detailLevel=Extended";
    r.userAgent = "GqiWvlu/iOS-Linux-Skora Radio";
    // The format is the method, then the path and query joined by ?, then UA= with the user agent
    // in quotes.
    EXPECT_EQ(demo::RequestLog::describe(r),
              "GET /services/MetaContent.asmx/Stations?apiKey=***&detailLevel=Extended "
              "UA=\"GqiWvlu/iOS-Linux-Skora Radio\"");
    r.query = "method=OnairInformation&stationId=14";
    // A query with no apiKey appears unchanged.
    EXPECT_NE(demo::RequestLog::describe(r).find("?method=OnairInformation&stationId=14 "),
              std::string::npos);
}
