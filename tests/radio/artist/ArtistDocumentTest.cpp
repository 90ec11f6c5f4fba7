/*
 * Tests how the artist metadata parser reads a document. It covers a full fixture with every
 * source and odd value kinds, then a table of small documents that decides which sections are kept
 * and whether the result counts as data, then the image size arithmetic. parse() passes text
 * straight to the service's static parser. Every input here, even an array or an HTML body, yields
 * a non-null object, since each case reads its fields directly.
 */
#include "platform/Folders.hpp"
#include "radio/artist/KRArtistMetadataService.hpp"

#include <cmath>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<KRArtistMetadata> parse(std::string_view json) {
    return KRArtistMetadataService::parseArtistMetadata(json);
}

TEST(ArtistDocumentTest, ReadsEverySourceAndOddKinds) {
    // ARTIST_FIXTURES is a macro supplied by the build that names the fixture folder.
    const auto text = platform::readFile(std::string(ARTIST_FIXTURES) + "/artist-full.json");
    ASSERT_TRUE(text);
    const auto m = parse(*text);

    EXPECT_EQ(m->artistName, "Nordlys Kvartett");
    EXPECT_EQ(m->bioLink, "https://example.org/wiki/Nordlys");
    EXPECT_TRUE(m->twitterName.empty()); // null counts as absent
    ASSERT_TRUE(m->youTube);
    ASSERT_EQ(m->youTube->size(), 1u);
    EXPECT_EQ(m->youTube->at(0).url, "https://video.example.org/v1");

    // The entry that is no object is skipped; sizes given as text are read, a null one as 0.
    ASSERT_EQ(m->googleImages.size(), 4u);
    // Sizes given as text are read as numbers.
    EXPECT_EQ(m->googleImages[1].width, 600);
    EXPECT_EQ(m->googleImages[1].height, 300);
    EXPECT_EQ(m->googleImages[2].width, 0);
    EXPECT_EQ(m->googleImages[3].url, "https://img.example.org/4.jpg");

    ASSERT_TRUE(m->facebook);
    EXPECT_EQ(m->facebook->likes, 128);
    ASSERT_TRUE(m->facebook->postDate);
    EXPECT_EQ(m->facebook->postDate->seconds, 1797237000); // 2026-12-14 08:30:00 GMT
    ASSERT_TRUE(m->facebook->comments);
    ASSERT_EQ(m->facebook->comments->size(), 2u);
    EXPECT_EQ(m->facebook->comments->at(0).commentAuthor, "Kari");
    // A missing author reads as an empty string, and numeric comment text is kept as the text
    // "42".
    EXPECT_EQ(m->facebook->comments->at(1).commentAuthor, "");
    EXPECT_EQ(m->facebook->comments->at(1).commentText, "42");

    ASSERT_TRUE(m->instagram);
    EXPECT_EQ(m->instagram->photoUrl, "https://img.example.org/ig.jpg");
    EXPECT_EQ(m->instagram->likes, 0); // beyond 32 bits
    EXPECT_FALSE(m->instagram->comments);

    ASSERT_EQ(m->twitter.size(), 2u);
    ASSERT_TRUE(m->twitter[0].timestamp);
    EXPECT_EQ(m->twitter[0].timestamp->seconds, 1797231600);
    EXPECT_FALSE(m->twitter[1].timestamp); // an unreadable date is absent, the post is kept
    EXPECT_TRUE(m->dataAvailable);
}

TEST(ArtistDocumentTest, WhatIsKeptAndWhatCountsAsData) {
    const struct {
        const char* json;
        bool facebook, instagram, video, dataAvailable, hasInfoSections;
    } cases[] = {
        // A post with neither text nor photo is dropped, but it was seen.
        {R"({"FacebookPost":{"Message":"","Photo":null,"Likes":3}})", false, false, false, true, true},
        {R"({"YouTube":{"Image":"i","Title":"t"}})", false, false, false, true, true},
        {R"({"Instagram":{"Caption":"c"}})", false, false, false, false, false},
        {R"({"Biographies":"Bio"})", false, false, false, false, true},
        {R"({"Biographies":"","TwitterPosts":null,"GoogleImages":{},"YouTube":"v"})", false, false, false,
         false, false},
        {R"([1,2])", false, false, false, false, false},
        {"<html>error</html>", false, false, false, false, false},
        {R"({"Instagram":{"Image":{"Url":"u"}},"FacebookPost":{"Photo":"p"}})", true, true, false, true,
         true},
    };
    // Reading the rows: a FacebookPost without text or photo and a YouTube object of the wrong
    // shape are dropped but still set dataAvailable. A biography alone gives an info section
    // without setting it. Empty, null or wrongly typed values, an array and HTML count for
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto m = parse(c.json);
        EXPECT_EQ(m->facebook.has_value(), c.facebook);
        EXPECT_EQ(m->instagram.has_value(), c.instagram);
        EXPECT_EQ(m->youTube && !m->youTube->empty(), c.video);
        EXPECT_EQ(m->dataAvailable, c.dataAvailable);
        EXPECT_EQ(m->hasInfoSections(), c.hasInfoSections);
    }
}

TEST(ArtistDocumentTest, AspectRatioAndSquareness) {
    const struct {
        int width, height;
        float aspect, squareness;
    } cases[] = {
        {300, 600, 0.5f, 2.0f},   {600, 300, 2.0f, 2.0f}, {500, 500, 1.0f, 1.0f},
        {500, 0, 0.0f, INFINITY}, {0, 0, 0.0f, INFINITY}, {-4, 2, 0.0f, INFINITY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        KRArtistMetadataImage image;
        image.width = c.width;
        image.height = c.height;
        EXPECT_FLOAT_EQ(image.aspectRatio(), c.aspect);
        EXPECT_FALSE(std::isnan(image.squareness()));
        if (std::isinf(c.squareness))
            EXPECT_TRUE(std::isinf(image.squareness()));
        else
            EXPECT_FLOAT_EQ(image.squareness(), c.squareness);
    }
}

} // namespace
