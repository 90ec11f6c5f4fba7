// A listener goes through every panel of the Speak Up screen, in both the drawer screen's popup and
// the classic screen's presented screen, on a phone and a tablet: start, the recorder before and
// after a recording (a tone from the private sound server), the contact form and the photo panel.
// On each, as the view probe tells it, nothing of the screen is cut or runs off the window, and
// the Send button that follows a recording lies wholly in the window. Back to the main screen.

#include "Journey.hpp"

#include <charconv>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using windowtest::Journey;
using windowtest::JourneyOptions;
using windowtest::WindowPoint;

struct Presentation {
    const char* name;
    bool classic, tablet;
    WindowPoint opener; // the drawer's "Send inn" or the classic Speak Up button
    WindowPoint close;  // the popup bar's close mark or the presented screen's close button
};
const Presentation DrawerPhone{"drawer-phone", false, false, {280, 86}, {12, 545}};
const Presentation DrawerTablet{"drawer-tablet", false, true, {672, 110}, {12, 948}};
// The presented screen sits at (15, 154), its close button 8 points inside its top right corner.
const Presentation ClassicPhone{"classic-phone", true, false, {248, 102}, {320 - 15 - 8 - 15, 154 + 8 + 15}};
const Presentation ClassicTablet{"classic-tablet", true, true, {624, 184}, {768 - 15 - 8 - 30, 154 + 8 + 30}};

WindowPoint placeOfLine(Journey& journey, const std::vector<std::string>& parts) {
    const auto lines = windowtest::linesWith(journey.viewTree(), parts);
    if (lines.empty()) return {-1, -1};
    return windowtest::centreOf(lines.front()).value_or(WindowPoint{-1, -1});
}

struct Line {
    double x, y, w, h;
    size_t depth;
    std::string text;
};

// The window frame that starts a probe line, read without the locale.
bool readFrame(const std::string& text, Line& line) {
    const char* at = text.c_str();
    const char* end = at + text.size();
    if (at == end || *at != '(') return false;
    double* values[4] = {&line.x, &line.y, &line.w, &line.h};
    for (int i = 0; i < 4; ++i) {
        auto [next, error] = std::from_chars(at + 1, end, *values[i]);
        if (error != std::errc() || next == end || *next != (i < 3 ? ',' : ')')) return false;
        at = next;
    }
    return true;
}

std::vector<Line> parse(const std::string& tree) {
    std::vector<Line> lines;
    std::istringstream in(tree);
    for (std::string text; std::getline(in, text);) {
        Line line{};
        if (!readFrame(text, line)) continue;
        const size_t close = text.find(") ");
        if (close == std::string::npos) continue;
        line.depth = text.find_first_not_of(' ', close + 1) - close;
        line.text = text;
        lines.push_back(line);
    }
    return lines;
}

// The Speak Up screen's views: the subtree under the parent of its "Rezaz" title. Each view shown
// (neither it nor a view above it hidden or transparent) lies inside the window or wholly beyond
// its edges, and no text of it is cut.
void expectPanelWhole(Journey& journey, const std::string& panel) {
    SCOPED_TRACE(panel);
    const auto lines = parse(journey.viewTree());
    size_t title = 0;
    while (title < lines.size() && lines[title].text.find("text=\"Rezaz\"") == std::string::npos)
        ++title;
    ASSERT_LT(title, lines.size()) << "no Speak Up screen";
    size_t root = title;
    while (root > 0 && lines[root].depth >= lines[title].depth)
        --root;
    std::vector<bool> shownAbove{true};
    const double W = journey.width(), H = journey.height();
    for (size_t i = root; i < lines.size() && (i == root || lines[i].depth > lines[root].depth); ++i) {
        const Line& v = lines[i];
        const size_t level = v.depth - lines[root].depth;
        shownAbove.resize(level + 1);
        const bool parentShown = level == 0 || shownAbove[level - 1];
        const bool shown = parentShown && v.text.find(" hidden") == std::string::npos &&
                           v.text.find(" alpha=0 ") == std::string::npos &&
                           v.text.find(" alpha=0\n") == std::string::npos && !v.text.ends_with(" alpha=0");
        shownAbove[level] = shown;
        if (!shown || v.w <= 0 || v.h <= 0) continue;
        const bool inside = v.x >= -0.5 && v.y >= -0.5 && v.x + v.w <= W + 0.5 && v.y + v.h <= H + 0.5;
        const bool beyond = v.x + v.w <= 0 || v.x >= W || v.y + v.h <= 0 || v.y >= H;
        EXPECT_TRUE(inside || beyond) << "runs off the window:\n" << v.text;
        EXPECT_EQ(v.text.find(" cut"), std::string::npos) << "a text is cut:\n" << v.text;
    }
}

// From the main screen through the start panel to the recorder, each checked whole.
void openTheRecorder(Journey& journey, const Presentation& p) {
    journey.tap(p.opener.first, p.opener.second);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return placeOfLine(journey, {"Label", "Lydmelding"}).first > 0;
        },
        10))
        << "no Speak Up screen:\n"
        << journey.viewTree();
    journey.pause(1.5);
    journey.step("start");
    expectPanelWhole(journey, "start");

    const auto mic = placeOfLine(journey, {"Label", "Lydmelding"});
    journey.tap(mic.first, mic.second - 40);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            const auto dot = placeOfLine(journey, {"ImageView", "recCenter"});
            return dot.first > 0 && dot.first < journey.width();
        },
        10))
        << "the recorder did not come in";
    journey.pause(1.5);
    journey.step("recorder");
    expectPanelWhole(journey, "recorder");
}

std::string sendButtonLine(Journey& journey) {
    const auto lines = windowtest::linesWith(journey.viewTree(), {"Button", "title=\"Send\""});
    return lines.empty() ? std::string() : lines.front();
}

// The Send button that follows a recording has moved into the window.
bool sendShown(Journey& journey) {
    const auto at = windowtest::centreOf(sendButtonLine(journey));
    return at && at->first < journey.width();
}

void panelsJourney(const Presentation& p) {
    JourneyOptions options{.tablet = p.tablet, .pulse = true};
    if (p.classic) {
        options.extraArgs = {"--screen", "classic"};
        options.readyLine = "--Updating timeline after each image load";
    }
    options.shotsSuffix = std::string("-") + p.name;
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    ASSERT_TRUE(journey.pulse()->startTone());
    journey.pause(2);
    journey.step("main-screen");

    openTheRecorder(journey, p);
    if (::testing::Test::HasFatalFailure()) return;

    const auto record = placeOfLine(journey, {"ImageView", "recCenter"});
    journey.tap(record.first, record.second);
    journey.pause(2.5);
    journey.step("recording");
    journey.tap(record.first, record.second);
    auto sendIn = [&] { return sendButtonLine(journey); };
    ASSERT_TRUE(journey.waitUntil([&] { return sendShown(journey); }, 15))
        << "no Send button after the recording";
    journey.pause(1.5);
    journey.step("recorded");
    expectPanelWhole(journey, "recorded");
    Line send{};
    ASSERT_TRUE(readFrame(sendIn(), send)) << sendIn();
    EXPECT_LE(send.x + send.w, journey.width()) << "Send runs off the window: " << sendIn();

    const auto sendAt = windowtest::centreOf(sendIn()).value();
    journey.tap(sendAt.first, sendAt.second);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            return !windowtest::linesWith(journey.viewTree(), {"Button", "title=\"Send inn\""}).empty();
        },
        10));
    journey.pause(1.5);
    journey.step("form");
    expectPanelWhole(journey, "form");

    // Back from the form, back from the recorder, then the photo panel.
    const auto back = placeOfLine(journey, {"Button", "speakUpBack"});
    journey.tap(back.first, back.second);
    journey.pause(1.5);
    journey.tap(back.first, back.second);
    journey.pause(2);
    const auto foto = placeOfLine(journey, {"Label", "Bilde / video"});
    journey.tap(foto.first, foto.second - 40);
    ASSERT_TRUE(journey.waitUntil(
        [&] {
            const auto at = placeOfLine(journey, {"Label", "Velg fra album"});
            return at.first > 0 && at.first < journey.width();
        },
        10))
        << "no photo panel";
    journey.pause(1.5);
    journey.step("photo");
    expectPanelWhole(journey, "photo");
    journey.tap(back.first, back.second);
    journey.pause(1.5);

    journey.tap(p.close.first, p.close.second);
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            return placeOfLine(journey, {"Label", "Lydmelding"}).first < 0;
        },
        10))
        << "the Speak Up screen did not close";
    journey.pause(1);
    journey.step("closed");
    journey.expectCleanClose();
}

TEST(SpeakUpPanelsJourney, InTheDrawerPopupOnAPhone) {
    panelsJourney(DrawerPhone);
}

TEST(SpeakUpPanelsJourney, InTheDrawerPopupOnATablet) {
    panelsJourney(DrawerTablet);
}

TEST(SpeakUpPanelsJourney, PresentedOverTheClassicScreenOnAPhone) {
    panelsJourney(ClassicPhone);
}

TEST(SpeakUpPanelsJourney, PresentedOverTheClassicScreenOnATablet) {
    panelsJourney(ClassicTablet);
}

// An input that stops delivering sound mid-recording (a suspended source) does not hold the screen:
// the stop shows the kept recording, its play mark and Send, while the input is still silent.
TEST(SpeakUpPanelsJourney, AStopWhileTheInputHasFallenSilentShowsTheKeptRecordingAtOnce) {
    JourneyOptions options{.pulse = true};
    options.shotsSuffix = "-silent-input";
    Journey journey(options);
    if (!journey.skipReason().empty()) GTEST_SKIP() << journey.skipReason();
    ASSERT_TRUE(journey.started());
    journey.pause(2);
    openTheRecorder(journey, DrawerPhone);
    if (::testing::Test::HasFatalFailure()) return;

    const auto record = placeOfLine(journey, {"ImageView", "recCenter"});
    journey.tap(record.first, record.second);
    journey.pause(1.5);
    journey.step("recording");
    ASSERT_TRUE(journey.pulse()->suspend(true));
    // The input comes back however the test ends, so that a client held by it can close.
    std::shared_ptr<void> resume(nullptr, [&journey](void*) { journey.pulse()->suspend(false); });
    journey.tap(record.first, record.second);
    // A hang check: the panel's own motion takes half a second.
    EXPECT_TRUE(journey.waitUntil([&] { return sendShown(journey); }, 3))
        << "the stop waits for the silent input:\n"
        << journey.viewTree();
    journey.pause(1);
    journey.step("recorded");
    EXPECT_TRUE(journey.logHas("audioRecorderDidFinishRecording:successfully: 1")) << journey.log();
    const auto play = windowtest::linesWith(journey.viewTree(), {"ImageView", "playBTNspeakup"});
    EXPECT_TRUE(!play.empty() && play.front().find(" alpha=") == std::string::npos) << journey.viewTree();
    resume.reset();

    journey.tap(DrawerPhone.close.first, DrawerPhone.close.second);
    EXPECT_TRUE(journey.waitUntil(
        [&] {
            return placeOfLine(journey, {"Label", "Lydmelding"}).first < 0;
        },
        10))
        << "the Speak Up screen did not close";
    journey.expectCleanClose();
}

} // namespace
