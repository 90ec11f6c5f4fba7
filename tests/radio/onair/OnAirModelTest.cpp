// The on-air document model: image choice, element parse per type, play state against the clock,
// date patterns, list order and markers, programme-info equality, hosts.

#include "OnAirTestSupport.hpp"
#include "platform/Dates.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "radio/onair/KRElementHost.hpp"
#include "radio/onair/KRProgramElements.hpp"
#include "radio/onair/KRProgramInfo.hpp"
#include "radio/onair/NSDictionaryKRElementImage.hpp"
#include "radio/onair/NSDictionaryNotNull.hpp"

#include <gtest/gtest.h>
#include <optional>

using onairtest::json;
using platform::Value;

namespace {

// One row of the image-choice table. When full is empty, the test only checks that the result is
// null, so thumb and size are not read for those rows.
struct ImageCase {
    const char* name;
    const char* document;
    std::optional<std::string> full; // nullopt: no image at all
    std::optional<std::string> thumb;
    KRImageSize size;
};

// The test's name suffix comes from the row's name field, through the lambda passed to
// INSTANTIATE_TEST_SUITE_P.
class ImageChoice : public ::testing::TestWithParam<ImageCase> {};

// Rows with no expected image return before the field checks, because *c.full may only be read
// once full holds a value.
TEST_P(ImageChoice, PicksFullAndThumbnailEntries) {
    const auto& c = GetParam();
    auto image = NSDictionaryKRElementImage::imageFromImagesKey(json(c.document));
    if (!c.full) {
        EXPECT_EQ(image, nullptr);
        return;
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->fullSizeUrl, *c.full);
    EXPECT_EQ(image->thumbUrl, c.thumb);
    EXPECT_EQ(image->fullSizeSize, c.size);
}

// Traced through the rows: a later qualifying entry replaces an earlier full or thumbnail choice
// (b over a, t2 over t1). If no entry qualifies, the first entry is used with no thumbnail, as
// 320x180 in NoneLargeFallsBackToFirst shows. Sizes given as text read as numbers. Entries that
// are not objects are skipped, and a missing, null, empty or non-array Images gives no image.
INSTANTIATE_TEST_SUITE_P(
    OnAirModel, ImageChoice,
    ::testing::Values(
        ImageCase{"LargeMiddleSmall",
                  R"({"Images":[{"Url":"a","Width":1280,"Height":720},{"Url":"b","Width":640,"Height":640},
                      {"Url":"c","Width":150,"Height":150}]})",
                  "b",
                  "c",
                  {640, 640}},
        ImageCase{"NoneLargeFallsBackToFirst",
                  R"({"Images":[{"Url":"a","Width":320,"Height":180},{"Url":"b","Width":400,"Height":300}]})",
                  "a",
                  std::nullopt,
                  {320, 180}},
        ImageCase{"LastQualifyingWins",
                  R"({"Images":[{"Url":"a","Width":700,"Height":700},{"Url":"t1","Width":100,"Height":100},
                      {"Url":"b","Width":900,"Height":900},{"Url":"t2","Width":160,"Height":160}]})",
                  "b",
                  "t2",
                  {900, 900}},
        ImageCase{"SizesAsText",
                  R"({"Images":[{"Url":"a","Width":"640","Height":"640"}]})",
                  "a",
                  std::nullopt,
                  {640, 640}},
        ImageCase{"Missing", R"({})", std::nullopt, std::nullopt, {}},
        ImageCase{"Null", R"({"Images":null})", std::nullopt, std::nullopt, {}},
        ImageCase{"Empty", R"({"Images":[]})", std::nullopt, std::nullopt, {}},
        ImageCase{"WrongKind", R"({"Images":"https://x/y.jpg"})", std::nullopt, std::nullopt, {}},
        ImageCase{"EntriesOfWrongKindSkipped",
                  R"({"Images":["x",7,{"Url":"a","Width":800,"Height":800}]})",
                  "a",
                  std::nullopt,
                  {800, 800}}),
    [](const auto& p) { return p.param.name; });

// The first entry whose AspectRatio equals the one asked for supplies both URLs and the size, so b
// wins although c also matches. With no matching entry, the result is the plain image choice: a as
// the full image and no thumbnail.
TEST(OnAirModel, AspectRulePrefersFirstMatchingEntryElseImageChoice) {
    auto image = NSDictionaryKRElementImage::imageFromImagesKeyWithAspect(
        json(R"({"Images":[{"Url":"a","Width":800,"Height":600,"AspectRatio":"4:3"},
                           {"Url":"b","Width":1280,"Height":720,"AspectRatio":"16:9"},
                           {"Url":"c","Width":640,"Height":360,"AspectRatio":"16:9"}]})"),
        "16:9");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->fullSizeUrl, "b");
    EXPECT_EQ(image->thumbUrl, "b");
    EXPECT_EQ(image->fullSizeSize, (KRImageSize{1280, 720}));

    auto fallback = NSDictionaryKRElementImage::imageFromImagesKeyWithAspect(
        json(R"({"Images":[{"Url":"a","Width":800,"Height":600,"AspectRatio":"4:3"}]})"), "16:9");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->fullSizeUrl, "a");
    EXPECT_EQ(fallback->thumbUrl, std::nullopt);
}

// Only present, non-null keys from a fixed set are copied. An empty Images array still counts as
// present, and StationId is not in the set at all.
TEST(OnAirModel, SubDictionariesCopyOnlyPresentKeys) {
    const Value programme = json(R"({"Name":"P","Description":null,"Images":[],"StationId":3,
                                     "SocialMediaList":[{"Type":"Twitter","Value":"t"},{"Type":"URL","Value":"u"}]})");
    auto info = NSDictionaryKRElementImage::programInfoDictionary(programme);
    EXPECT_EQ(info.size(), 3u); // Name, Images, SocialMediaList; the null description is absent
    EXPECT_FALSE(info.contains("Description"));
    EXPECT_FALSE(info.contains("StationId"));
    // The lookup matches on the Type field of each SocialMediaList entry. A type with no entry
    // gives a null Value rather than failing.
    EXPECT_EQ(NSDictionaryKRElementImage::socialMediaWithType(programme, "URL")["Value"].stringOr(), "u");
    EXPECT_TRUE(NSDictionaryKRElementImage::socialMediaWithType(programme, "Spotify").isNull());
    // The input has four keys, but the editorial dictionary keeps only three of them.
    auto editorial = NSDictionaryKRElementImage::editorialInfoDictionary(
        json(R"({"LeadText":"l","Text":"t","Title":"T","Type":"Editorial"})"));
    EXPECT_EQ(editorial.size(), 3u);
    // valueIfNotNull gives null both for a key whose value is null and for a receiver that is not
    // a dictionary at all.
    EXPECT_TRUE(NSDictionaryNotNull::valueIfNotNull(json(R"({"a":null})"), "a").isNull());
    EXPECT_TRUE(NSDictionaryNotNull::valueIfNotNull(json(R"("text")"), "a").isNull());
}

// Element parse per type, against the clock of the fixture.
class ElementParse : public ::testing::Test {
protected:
    // The manual clock is pinned to the fixture moment so that StopTime comparisons in
    // PlayStateAgainstTheClock give the same answer on every run.
    ElementParse() { loop->setNow(onairtest::FixtureNow); }

    // Each call parses into a fresh element. The default programme supplies station 14, the name
    // Show, one host and a description, which the per-type tests read back as hosts,
    // parentProgramName, hostInfo and programInfo.
    std::shared_ptr<KRProgramElement> parse(const char* element,
                                            const char* programme = R"({"StationId":14,"Name":"Show",
                                                "Hosts":[{"Name":"Ann Lee"}],"Description":"D"})") {
        auto e = std::make_shared<KRProgramElement>();
        e->parseElementDictionary(json(element), json(programme));
        return e;
    }

    platform::ScopedManualRunLoop loop;
};

// MusicId given as the number 4711 is stored as the text "4711". The Distributions array fills
// mediaContent. The programme's Name is not copied into programName for music.
TEST_F(ElementParse, MusicReadsArtistTitleImageAndMusicId) {
    auto e = parse(R"({"Type":"Music","PlayState":3,"MusicId":4711,"Artist":{"Name":"A"},"TrackTitle":"T",
                       "AppSettings":{"ContentURL":"https://c"},"Images":[{"Url":"i","Width":640,"Height":640}],
                       "Sponsors":[{"MainText":"S"}],"Distributions":[{"Url":"d"}]})");
    EXPECT_EQ(e->elementType, "Music");
    EXPECT_EQ(e->artistName, "A");
    EXPECT_EQ(e->trackName, "T");
    EXPECT_EQ(e->musicId, "4711");
    EXPECT_EQ(e->metadataUrl, "https://c");
    ASSERT_NE(e->image, nullptr);
    EXPECT_EQ(e->image->fullSizeUrl, "i");
    EXPECT_EQ(e->sponsorInfo["MainText"].stringOr(), "S");
    EXPECT_EQ(e->mediaContent.size(), 1u);
    EXPECT_EQ(e->hosts.at(0)["Name"].stringOr(), "Ann Lee"); // the programme's hosts
    EXPECT_EQ(e->programInfo["Description"].stringOr(), "D");
    EXPECT_TRUE(e->programName.empty());
}

// With no Type, the element is read by the music rules, but elementType stays empty instead of
// becoming "Music".
TEST_F(ElementParse, ElementWithoutTypeIsReadAsMusicAndKeepsNoType) {
    auto e = parse(R"({"PlayState":3,"Artist":{"Name":"A"},"TrackTitle":"T"})");
    EXPECT_EQ(e->elementType, "");
    EXPECT_EQ(e->artistName, "A");
    EXPECT_EQ(e->trackName, "T");
}

TEST_F(ElementParse, WeatherAndTrafficWithoutImagesGetBuiltInThumbnails) {
    struct Row {
        const char* type;
        const char* cover;
        const char* fixed;
    };
    for (const Row& row : {Row{"Weather", "Weather.jpg", "WeatherThumbnail.jpg"},
                           Row{"Traffic", "Traffic.jpg", "TrafficThumbnail.jpg"}}) {
        // The JSON is built by concatenation. The temporary string's c_str stays valid until the
        // end of the full expression, which includes the parse call.
        auto e =
            parse(("{\"Type\":\"" + std::string(row.type) + "\",\"Title\":\"X\",\"Images\":[]}").c_str());
        ASSERT_NE(e->image, nullptr) << row.type;
        EXPECT_EQ(e->programName, "X");
        EXPECT_EQ(e->image->coverImageName, row.cover);
        EXPECT_EQ(e->image->fixedImage, row.fixed);
        EXPECT_EQ(e->image->fullSizeSize, (KRImageSize{130, 130}));
        EXPECT_TRUE(e->image->fullSizeUrl.starts_with("file://")) << e->image->fullSizeUrl;
        EXPECT_TRUE(e->image->fullSizeUrl.ends_with(row.fixed)) << e->image->fullSizeUrl;
    }
    // When the element brings its own images, those are used and no cover name is set.
    auto own = parse(R"({"Type":"Weather","Images":[{"Url":"w","Width":640,"Height":640}]})");
    EXPECT_EQ(own->image->fullSizeUrl, "w");
    EXPECT_EQ(own->image->coverImageName, "");
}

// An Event's elementType is rewritten to "Editorial". Its Title fills both programName and
// editorialInfo, and the programme's Name becomes parentProgramName. An image entry with only a
// Url and no sizes still yields a descriptor.
TEST_F(ElementParse, EventBecomesEditorialWithProgrammeAsParent) {
    auto e = parse(R"({"Type":"Event","Title":"Konsert","LeadText":"L","Text":"T","Images":[{"Url":"i"}]})");
    EXPECT_EQ(e->elementType, "Editorial");
    EXPECT_EQ(e->programName, "Konsert");
    EXPECT_EQ(e->parentProgramName, "Show");
    EXPECT_EQ(e->editorialInfo["LeadText"].stringOr(), "L");
    EXPECT_EQ(e->editorialInfo["Title"].stringOr(), "Konsert");
    EXPECT_EQ(e->hostInfo.at(0)["Name"].stringOr(), "Ann Lee");
    ASSERT_NE(e->image, nullptr);
}

// Hosts come from the element itself. Cy is skipped for having no images, and Di is the first host
// with images. Among Di's images, 16:9 is chosen over the earlier 4:3, and Ed is never consulted.
// For Elements, only objects whose Link is non-empty are kept: "b" (empty), "c" (missing) and the
// bare string are dropped.
TEST_F(ElementParse, NewsTakesFirstHostWithImagePreferring16By9AndKeepsLinkedEntries) {
    auto e = parse(R"({"Type":"News","Title":"Nyheter",
        "Hosts":[{"Name":"Cy","Images":[]},
                 {"Name":"Di","Images":[{"Url":"4x3","AspectRatio":"4:3"},{"Url":"16x9","AspectRatio":"16:9"}]},
                 {"Name":"Ed","Images":[{"Url":"ed","AspectRatio":"16:9"}]}],
        "Elements":[{"Title":"a","Link":"https://n/1"},{"Title":"b","Link":""},{"Title":"c"},{"Title":"d","Link":5},
                    "not an entry"]})");
    ASSERT_NE(e->image, nullptr);
    EXPECT_EQ(e->image->fullSizeUrl, "16x9");
    EXPECT_EQ(e->programName, "Nyheter");
    // A number counts as text in the service documents, so "d" is kept.
    ASSERT_EQ(e->newsElements.size(), 2u);
    EXPECT_EQ(e->newsElements.at(0)["Title"].stringOr(), "a");
    EXPECT_EQ(e->newsElements.at(1)["Title"].stringOr(), "d");
}

// The News image comes only from the element's own Hosts, so the programme host's 16:9 image is
// ignored. With no Elements key, newsElements is still an empty array, not null.
TEST_F(ElementParse, NewsIgnoresProgrammeHostsForItsImage) {
    auto e = parse(R"({"Type":"News","Title":"N"})",
                   R"({"Name":"P","Hosts":[{"Name":"H","Images":[{"Url":"h","AspectRatio":"16:9"}]}]})");
    EXPECT_EQ(e->image, nullptr);
    EXPECT_EQ(e->newsElements.size(), 0u);
    EXPECT_TRUE(e->newsElements.isArray());
}

TEST_F(ElementParse, CommercialTakesTheChannelsCommercialImage) {
    // The lookup is keyed by the programme's StationId. 14 yields a URL, 3 an empty dictionary,
    // and any other station no properties at all.
    KRProgramElement::setChannelPropertiesLookup([](std::int32_t id) -> std::optional<platform::Dictionary> {
        if (id == 14) return platform::Dictionary{{"commercialImageUrl", "https://c/ad.png"}};
        if (id == 3) return platform::Dictionary{};
        return std::nullopt;
    });
    auto known = parse(R"({"Type":"Commercial","Title":"Reklame","Elements":[{"Customer":"C"}]})");
    auto empty = parse(R"({"Type":"Commercial"})", R"({"StationId":3})");
    auto unknown = parse(R"({"Type":"Commercial"})", R"({"StationId":99})");
    // The static lookup is removed before the ASSERTs. An early return from a failed ASSERT
    // therefore cannot leave it installed for later tests.
    KRProgramElement::setChannelPropertiesLookup(nullptr);

    ASSERT_NE(known->image, nullptr);
    EXPECT_EQ(known->image->fullSizeUrl, "https://c/ad.png");
    // A known commercial image gets the fixed 231x130 size. The element's Title becomes
    // programName, and its Elements fill commercialElements.
    EXPECT_EQ(known->image->fullSizeSize, (KRImageSize{231, 130}));
    EXPECT_EQ(known->programName, "Reklame");
    EXPECT_EQ(known->commercialElements.size(), 1u);
    for (const auto& e : {empty, unknown}) {
        ASSERT_NE(e->image, nullptr); // a commercial always has an image descriptor
        EXPECT_EQ(e->image->fullSizeUrl, "");
    }
}

// An unrecognised type logs "Unhandled element: " followed by the type. It keeps elementType and a
// textual MusicId, but the Title does not become programName and Images does not produce a
// descriptor.
TEST_F(ElementParse, UnknownTypeIsLoggedAndKeepsCommonFields) {
    platform::LogCapture log;
    auto e = parse(R"({"Type":"Jingle","Title":"J","PlayState":3,"MusicId":"9","Images":[{"Url":"i"}]})");
    EXPECT_TRUE(log.contains("Unhandled element: Jingle"));
    EXPECT_EQ(e->elementType, "Jingle");
    EXPECT_EQ(e->musicId, "9");
    EXPECT_EQ(e->programName, "");
    EXPECT_EQ(e->image, nullptr);
}

// PlayState 2 whose StopTime is before now becomes 3: 07:49:59 is one second before 07:50:00,
// while 07:50:01 stays 2. A missing or unreadable StopTime leaves 2, and 3 stays 3. The text "2"
// is read as a number and aged the same way. An absent PlayState, or one that is an object, gives
// 0.
TEST_F(ElementParse, PlayStateAgainstTheClock) {
    struct Row {
        const char* element;
        std::int32_t playState;
    };
    // Now is 07:50:00 GMT.
    for (const Row& row : {
             Row{R"({"PlayState":2,"StopTime":"2026-12-14 07:49:59 +0000"})", 3},
             Row{R"({"PlayState":2,"StopTime":"2026-12-14 07:50:01 +0000"})", 2},
             Row{R"({"PlayState":2})", 2},
             Row{R"({"PlayState":2,"StopTime":"yesterday"})", 2},
             Row{R"({"PlayState":3,"StopTime":"2026-12-14 07:55:00 +0000"})", 3},
             Row{R"({"PlayState":"2","StopTime":"2026-12-14 06:00:00 +0000"})", 3},
             Row{R"({})", 0},
             Row{R"({"PlayState":{"x":1}})", 0},
         }) {
        EXPECT_EQ(parse(row.element)->playState, row.playState) << row.element;
    }
}

// Each row expects either no moment or the exact epoch. The +0100 row shows the offset is applied:
// 08:50 +0100 is 07:50 GMT. A text with no zone is taken as GMT. Fractions are kept to
// milliseconds, so .123456789 adds 0.123. The ten-digit and very long fractions, the day-first
// dotted form and the empty text are all rejected.
TEST(OnAirModel, DatePatternsAreReadInGmtWhateverTheLocale) {
    struct Row {
        const char* text;
        std::optional<double> epoch;
    };
    const double t = onairtest::FixtureNow; // 2026-12-14 07:50:00 GMT, a Monday
    for (const Row& row : {
             Row{"2026-12-14 07:50:00 +0000", t},
             Row{"2026-12-14 08:50:00 +0100", t},
             Row{"2026-12-14 07:50:00", t},
             Row{"2026-12-14T07:50:00Z", t},
             Row{"Mon Dec 14 07:50:00 GMT 2026", t},
             Row{"Mon Dec 14 08:50:00 GMT+01:00 2026", t},
             Row{"Mon, 14 Dec 2026 07:50:00 GMT", t},
             Row{"2026-12-14T07:50:00.250Z", t + 0.25},
             Row{"2026-12-14T07:50:00.5Z", t + 0.5},
             Row{"2026-12-14T07:50:00.123456789Z", t + 0.123},
             // A fraction this long once made the pattern reader divide by zero.
             Row{"2026-12-14T07:50:00.11111111111111111111111111111111111Z", std::nullopt},
             Row{"2026-12-14T07:50:00.1234567890Z", std::nullopt},
             Row{"14.12.2026 07:50", std::nullopt},
             Row{"", std::nullopt},
         }) {
        // ASSERT_EQ stops the test at the first row whose acceptance differs, so the value check
        // below never reads an empty optional.
        auto m = KRProgramElement::momentFromText(row.text);
        ASSERT_EQ(m.has_value(), row.epoch.has_value()) << row.text;
        if (m) {
            // EXPECT_DOUBLE_EQ allows a few units of rounding, so t + 0.123 compares equal despite
            // binary fractions.
            EXPECT_DOUBLE_EQ(m->seconds, *row.epoch) << row.text;
        }
    }
}

// The numeric texts are read without ICU; each must read as the whole pattern list reads it.
TEST(OnAirModel, NumericDatesReadAsThePatternListDoes) {
    // These patterns are the reference handed to platform::parseDate in GMT. For every text,
    // momentFromText must match it in both acceptance and value, including the trailing texts
    // where the result is whatever parseDate decides.
    const std::initializer_list<std::string_view> patterns = {
        "yyyy-MM-dd HH:mm:ss ZZZ",     "yyyy-MM-dd HH:mm:ss Z",         "yyyy-MM-dd HH:mm:ss",
        "yyyy-MM-dd'T'HH:mm:ss'Z'",    "eee MMM dd HH:mm:ss ZZZZ yyyy", "eee, dd MMM yyyy HH:mm:ss ZZZZ",
        "yyyy-MM-dd'T'HH:mm:ss.SSS'Z'"};
    for (const char* text :
         {"2026-12-14 07:50:00 +0000", "2026-12-14 07:50:00 -0130", "2026-12-14 07:50:00 +1400",
          "2024-02-29 23:59:59 +0100", "1999-12-31 00:00:00", "2026-12-14T07:50:00Z",
          "2026-12-14T07:50:00.999Z", "2026-12-14T07:50:00.000Z", "1970-01-01 00:00:00 +0000",
          "2026-12-14T07:50:00.5Z", "2026-12-14T07:50:00.07Z", "2026-12-14T07:50:00.987654321Z",
          // Left to the pattern list, which may read them its own way:
          "2025-02-29 10:00:00 +0000", "2026-12-14 24:00:00", "2026-12-14 07:50:00 +01:00",
          "2026-12-14 07:50:00 +2000", "2026-12-14T07:50:00", "2026-12-14 7:50:00 +0000",
          "2026-12-14T07:50:00.Z", "2026-12-14 07:50:00 +0000 ", "2026-12-14x07:50:00"}) {
        const auto ours = KRProgramElement::momentFromText(text);
        const auto icu = platform::parseDate(text, patterns, platform::Zone::GMT);
        ASSERT_EQ(ours.has_value(), icu.has_value()) << text;
        if (ours) {
            EXPECT_DOUBLE_EQ(ours->seconds, icu->seconds) << text;
        }
    }
}

// A programme marker needs an existing list, so addProgramElement before any parseElementArray
// leaves elements unset. Traced: a, x, b loses x (PlayState 1) and reverses to b, a. The P2 marker
// goes in front, then c does, giving c, P2, b, a. The bare 7 produces no entry.
TEST(OnAirModel, ListPutsEachArraysElementsReversedInFrontAndDropsPlayStateOne) {
    platform::ScopedManualRunLoop loop;
    KRProgramElements list;
    list.addProgramElement(json(R"({"Name":"before any list"})"));
    EXPECT_FALSE(list.elements.has_value());

    list.parseElementArray(
        json(R"([{"Title":"a","Type":"News","PlayState":3},{"Type":"News","Title":"x","PlayState":1},
                                   {"Type":"News","Title":"b","PlayState":2}])"),
        json(R"({"Name":"P1"})"));
    list.addProgramElement(json(R"({"Name":"P2","AppSettings":{"ContentURL":"u"},
                                   "Images":[{"Url":"p2","Width":640,"Height":640}]})"));
    list.parseElementArray(json(R"([{"Type":"News","Title":"c","PlayState":3},7])"),
                           json(R"({"Name":"P2"})"));

    ASSERT_TRUE(list.elements.has_value());
    std::vector<std::string> names;
    for (const auto& e : *list.elements)
        names.push_back(e->programName);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "P2", "b", "a"}));
    // The marker takes elementType "Program", playState 0, metadataUrl from AppSettings.ContentURL
    // and its image from Images.
    const auto& marker = (*list.elements)[1];
    EXPECT_EQ(marker->elementType, "Program");
    EXPECT_EQ(marker->playState, 0);
    EXPECT_EQ(marker->metadataUrl, "u");
    ASSERT_NE(marker->image, nullptr);
    EXPECT_EQ(marker->image->fullSizeUrl, "p2");
    // playingElement finds b, the only entry left with PlayState 2.
    ASSERT_NE(list.playingElement(), nullptr);
    EXPECT_EQ(list.playingElement()->programName, "b");
}

TEST(OnAirModel, ProgramInfoEquality) {
    auto element = [](const char* type) {
        auto e = std::make_shared<KRProgramElement>();
        e->elementType = type;
        return e;
    };
    // Builds a KRProgramInfo that shares the given element pointer; nullptr is allowed, as the
    // NoElementCopy row shows.
    auto info = [](std::shared_ptr<KRProgramElement> e, const char* artist, const char* title,
                   const char* name) {
        KRProgramInfo i;
        i.element = std::move(e);
        i.artist = artist;
        i.title = title;
        i.programName = name;
        return i;
    };
    auto music = element("Music");
    struct Row {
        const char* name;
        KRProgramInfo receiver;
        KRProgramInfo other;
        bool equal;
    };
    // Traced: elements are compared by type, not identity (SameSong uses two objects). If the
    // receiver has an artist, titles are compared, and an empty title differs from "T". If it has
    // no artist, only type and programme name are compared. Two null elements, or two untyped
    // ones, are equal, but untyped versus Music is not.
    const Row rows[] = {
        {"SameSong", info(music, "A", "T", "P"), info(element("Music"), "A", "T", "P"), true},
        {"OtherTitle", info(music, "A", "T", "P"), info(music, "A", "U", "P"), false},
        {"OtherType", info(music, "A", "T", "P"), info(element("News"), "A", "T", "P"), false},
        {"OtherProgramme", info(element("Program"), "", "", "P"), info(element("Program"), "", "", "Q"),
         false},
        // The receiver decides: fields it lacks are not compared.
        {"ReceiverWithoutArtist", info(element("Program"), "", "", "P"),
         info(element("Program"), "A", "T", "P"), true},
        // An absent type or title equals an absent one, so an unchanged channel is not reported again.
        {"ArtistWithoutTitleCopy", info(music, "A", "", "P"), info(music, "A", "", "P"), true},
        {"ArtistWithoutTitleVsTitle", info(music, "A", "", "P"), info(music, "A", "T", "P"), false},
        {"NoElementCopy", info(nullptr, "", "", "P"), info(nullptr, "", "", "P"), true},
        {"UntypedElementCopy", info(element(""), "A", "T", ""), info(element(""), "A", "T", ""), true},
        {"UntypedVsTyped", info(element(""), "A", "T", ""), info(music, "A", "T", ""), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.receiver.equals(row.other), row.equal) << row.name;

    // With both artist and title, the description is "artist / title". An empty title switches it
    // to "Program: " followed by the programme name.
    EXPECT_EQ(info(music, "A", "T", "P").description(), "A / T");
    EXPECT_EQ(info(music, "A", "", "P").description(), "Program: P");
}

// The last 16:9 entry wins (c over a). With no 16:9 entry, the first entry is used whatever its
// ratio. An empty array, or Images of the wrong kind, leaves the image empty, and a missing Name
// leaves hostName empty.
TEST(OnAirModel, HostImageIsLastLandscapeEntryElseFirst) {
    struct Row {
        const char* host;
        const char* name;
        const char* image;
    };
    for (
        const Row& row : {
            Row{R"({"Name":"Ann","Images":[{"Url":"a","AspectRatio":"16:9"},{"Url":"b","AspectRatio":"2:3"},
                     {"Url":"c","AspectRatio":"16:9"}]})",
                "Ann", "c"},
            Row{R"({"Name":"Bo","Images":[{"Url":"a","AspectRatio":"2:3"},{"Url":"b","AspectRatio":"1:1"}]})",
                "Bo", "a"},
            Row{R"({"Name":"Cy","Images":[]})", "Cy", ""},
            Row{R"({"Images":"nope"})", "", ""},
        }) {
        KRElementHost host;
        host.parseHostDictionary(json(row.host));
        EXPECT_EQ(host.hostName, row.name);
        EXPECT_EQ(host.hostImageLandscape, row.image) << row.host;
    }
}

// With no loader installed, the thumbnail call returns null. getHostUrl parses the first image's
// Url, so its host part is img.test.
TEST(OnAirModel, HostThumbnailComesFromTheInstalledLoader) {
    KRElementHost host;
    host.parseHostDictionary(json(R"({"Name":"Ann","Images":[{"Url":"https://img.test/ann.jpg"}]})"));
    EXPECT_EQ(host.getHostThumbnailWithSize(100, 50), nullptr);
    ASSERT_TRUE(host.getHostUrl().has_value());
    EXPECT_EQ(host.getHostUrl()->host, "img.test");

    std::string asked;
    // The loader captures asked by reference. It is removed right after the single call, so no
    // later test can reach the dangling capture.
    KRElementHost::setThumbnailLoader([&](const std::string& url, float w, float h) {
        asked = url + " " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h));
        return std::shared_ptr<gfx::Image>();
    });
    host.getHostThumbnailWithSize(100, 50);
    KRElementHost::setThumbnailLoader(nullptr);
    EXPECT_EQ(asked, "https://img.test/ann.jpg 100x50");
    // A host that parsed nothing has no URL.
    EXPECT_FALSE(KRElementHost().getHostUrl().has_value());
}

TEST(OnAirModel, ValuesOfUnexpectedKindNeverCrash) {
    platform::ScopedManualRunLoop loop;
    // Each entry puts a value of the wrong kind where an object, array or text is expected, or is
    // not an object at all.
    const char* oddElements[] = {
        R"({"Type":["Music"],"Artist":"A","TrackTitle":{"x":1},"Images":{"Url":"i"},"Hosts":"h","Sponsors":[1]})",
        R"({"Type":"News","Hosts":[null,"x",{"Images":"y"}],"Elements":{"Link":"z"}})",
        R"({"Type":"Editorial","AppSettings":"u","StartTime":5,"StopTime":[1]})",
        R"({"Type":"Commercial","Elements":"e"})",
        R"("just text")",
        R"(null)",
    };
    for (const char* text : oddElements) {
        KRProgramElement e;
        // The programme is odd as well: StationId is text and Hosts is an object. The checks
        // require that such an object is never taken as the hosts, and that a numeric StartTime
        // gives no start time.
        e.parseElementDictionary(json(text), json(R"({"StationId":"x","Hosts":{"Name":"n"}})"));
        EXPECT_FALSE(e.hosts.isDictionary()) << text;
        EXPECT_FALSE(e.startTime.has_value()) << text;
    }
}

} // namespace
