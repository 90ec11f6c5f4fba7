#include "platform/Url.hpp"

#include "platform/Log.hpp"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

TEST(Url, QueryIsSortedCaseInsensitivelyAndEscapesTheListedCharacters) {
    const Dictionary params{
        {"b", "x y"},    {"A", ":/?&=;+!@#$()~'"}, {"c", 12},   {"Ba", 2.5},  {"gone", nullptr},
        {"d", "æ-._*,"}, {"flag", true},           {"neg", -3}, {"k=&", "v"},
    };
    EXPECT_EQ(buildQuery(params), "A=%3A%2F%3F%26%3D%3B%2B%21%40%23%24%28%29%7E%27"
                                  "&b=x%20y&Ba=2.5&c=12&d=%C3%A6-._*%2C&flag=1&k%3D%26=v&neg=-3");
    EXPECT_EQ(buildQuery({}), "");
}

TEST(Url, QueryNumbersIgnoreTheProcessLocale) {
    // The test main runs under nb_NO, whose decimal separator is a comma.
    EXPECT_EQ(buildQuery({{"lat", 59.91}, {"big", 1234567}}), "big=1234567&lat=59.91");
}

TEST(Url, QueryLeavesOutValuesOfOtherKindsWithALogLine) {
    LogCapture capture;
    EXPECT_EQ(buildQuery({{"list", Array{1}}, {"x", "1"}}), "x=1");
    EXPECT_TRUE(capture.contains("\"list\" left out"));
}

struct EscapeCase {
    const char* text;
    const char* query;
    const char* unreserved;
    const char* segment;
};

[[maybe_unused]] static void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class UrlEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(UrlEscape, EachEscaperKeepsItsOwnSet) {
    const auto& c = GetParam();
    EXPECT_EQ(escapeQueryComponent(c.text), c.query);
    EXPECT_EQ(escapeUnreserved(c.text), c.unreserved);
    EXPECT_EQ(escapePathSegment(c.text), c.segment);
    EXPECT_EQ(unescapePercent(c.query), std::string(c.text));
    EXPECT_EQ(unescapePercent(c.unreserved), std::string(c.text));
}

INSTANTIATE_TEST_SUITE_P(Table, UrlEscape,
                         ::testing::Values(EscapeCase{"abcXYZ019", "abcXYZ019", "abcXYZ019", "abcXYZ019"},
                                           EscapeCase{"-._~", "-._%7E", "-._~", "-._~"},
                                           EscapeCase{"a b/c", "a%20b%2Fc", "a%20b%2Fc", "a%20b%2Fc"},
                                           EscapeCase{"x:y@z", "x%3Ay%40z", "x%3Ay%40z", "x:y@z"},
                                           EscapeCase{"!$&'()*+,;=", "%21%24%26%27%28%29*%2B%2C%3B%3D",
                                                      "%21%24%26%27%28%29%2A%2B%2C%3B%3D", "!$&'()*+,;="},
                                           EscapeCase{"%?#", "%25%3F%23", "%25%3F%23", "%25%3F%23"},
                                           EscapeCase{"Blåbær", "Bl%C3%A5b%C3%A6r", "Bl%C3%A5b%C3%A6r",
                                                      "Bl%C3%A5b%C3%A6r"},
                                           EscapeCase{"", "", "", ""}));

TEST(Url, UnescapeFailsOnABadSequenceAndKeepsPlus) {
    EXPECT_EQ(unescapePercent("a+b%2b%2B"), "a+b++");
    EXPECT_EQ(unescapePercent("%e6%C3%a6"), "\xe6\xc3\xa6");
    for (const char* bad : {"%", "%4", "a%zz", "%%41", "end%2"})
        EXPECT_FALSE(unescapePercent(bad)) << bad;
}

struct ParseCase {
    const char* text;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
    const char* query;
    const char* fragment;
    const char* last;
    const char* extension;
};

[[maybe_unused]] static void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.text;
}

class UrlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UrlParse, PartsAndBackToText) {
    const auto& c = GetParam();
    const auto url = Url::parse(c.text);
    ASSERT_TRUE(url) << c.text;
    EXPECT_EQ(url->scheme, c.scheme);
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->path, c.path);
    EXPECT_EQ(url->query, c.query);
    EXPECT_EQ(url->fragment, c.fragment);
    EXPECT_EQ(url->lastPathComponent(), c.last);
    EXPECT_EQ(url->pathExtension(), c.extension);
    EXPECT_EQ(url->toString(), std::string(c.text).replace(0, std::string(c.scheme).size(), c.scheme));
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlParse,
    ::testing::Values(
        ParseCase{"http://127.0.0.1:8642/", "http", "127.0.0.1", 8642, "/", "", "", "/", ""},
        ParseCase{"HTTPS://Media.Example.NET/Img/Logo.PNG?w=2&h=3#top", "https", "Media.Example.NET", -1,
                  "/Img/Logo.PNG", "w=2&h=3", "top", "Logo.PNG", "png"},
        ParseCase{"http://host", "http", "host", -1, "", "", "", "", ""},
        ParseCase{"http://host/dir/", "http", "host", -1, "/dir/", "", "", "dir", ""},
        ParseCase{"http://[::1]:80/a.tar.gz", "http", "[::1]", 80, "/a.tar.gz", "", "", "a.tar.gz", "gz"},
        ParseCase{"file:///var/x.mp3", "file", "", -1, "/var/x.mp3", "", "", "x.mp3", "mp3"},
        ParseCase{"mailto:a@b.c", "mailto", "", -1, "a@b.c", "", "", "a@b.c", "c"},
        ParseCase{"http://h/.hidden?", "http", "h", -1, "/.hidden", "", "", ".hidden", ""}));

TEST(Url, ParseRefusesWhatIsNotAnAddress) {
    for (const char* bad :
         {"", "no scheme", "/path/only", "1http://h/", "http://h:99999/", "http://h:8x/", "http://h/a b",
          "ht tp://h/", "http://h/\n",
          // Malformed authorities: none of these names one host and port.
          "http://h:x:/a", "http://h:1:/a", "http://h:-0/a", "http://h:+80/a", "http://h::80/a",
          "http://h:65536/", "http://[::1/a", "http://::1]/a", "http://[]/a", "http://h]:80/", "http://a[b]/",
          "http://h%zz/", "http://h%4/", "http://h<x>/", "http://h\\x/", "http://h^/", "http://u@h@:80:/"})
        EXPECT_FALSE(Url::parse(bad)) << bad;
}

// What well-formed authorities may hold, and how each reads.
TEST(Url, ParseTakesEveryWellFormedAuthority) {
    struct Row {
        const char* text;
        const char* host;
        int port;
    };
    for (const Row& row : {
             Row{"http://h:/a", "h", -1}, // an empty port is the scheme's own
             Row{"http://h:0080/a", "h", 80},
             Row{"http://h:65535/a", "h", 65535},
             Row{"http://user:pa:ss@h:81/a", "h", 81},
             Row{"http://[fe80::1%25eth0]:8000/", "[fe80::1%25eth0]", 8000},
             Row{"http://my_host-1.example~x/", "my_host-1.example~x", -1},
             Row{"http://a!$&'()*+,;=b/", "a!$&'()*+,;=b", -1},
             Row{"http://%68ost/", "%68ost", -1},
             Row{"http://r\xc3\xa5"
                 "dio.example/",
                 "r\xc3\xa5"
                 "dio.example",
                 -1},
             Row{"file:///x", "", -1},
         }) {
        const auto url = Url::parse(row.text);
        ASSERT_TRUE(url) << row.text;
        EXPECT_EQ(url->host, row.host) << row.text;
        EXPECT_EQ(url->port, row.port) << row.text;
    }
}

TEST(Url, CredentialsStayOutOfTheLogForm) {
    const auto url = Url::parse("ftp://user:secret@upload.local:2121/in/file.m4a?token=abc");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->userInfo, "user:secret");
    EXPECT_EQ(url->host, "upload.local");
    EXPECT_EQ(url->withoutQuery(), "ftp://upload.local:2121/in/file.m4a");
    EXPECT_EQ(url->toString(), "ftp://user:secret@upload.local:2121/in/file.m4a?token=abc");
}

// One rule for every address that reaches a log line, parsed or not, and for addresses inside a
// library's free text.
TEST(Url, LogLinesNeverCarryCredentialsOrQueries) {
    struct Case {
        const char* text;
        const char* logged;
    };
    for (const auto& [text, logged] : std::initializer_list<Case>{
             {"http://user@127.0.0.1:8080/ep.mp3?k=v", "http://127.0.0.1:8080/ep.mp3"},
             {"https://user:pa:ss@host/a#frag", "https://host/a"},
             {"not parsed://user:secret@host/x y", "not parsed://host/x y"},
             {"http://u:p@h/a?token=1 and ftp://v:q@g:21/b?x", "http://h/a and ftp://g:21/b"},
             {"Failed to open 'http://u:p@h/?a=1'", "Failed to open 'http://h/'"},
             {"no address here", "no address here"},
             {"ends with ://", "ends with ://"},
         }) {
        EXPECT_EQ(platform::loggableAddress(text), logged) << text;
        EXPECT_EQ(platform::loggableText(text).find("p@"), std::string::npos) << text;
    }
}

TEST(Url, StoredAddressesKeepNoPassword) {
    for (const auto& [text, stored] : std::initializer_list<std::pair<const char*, const char*>>{
             {"http://user:secret@h:8080/ep.mp3?k=v", "http://user@h:8080/ep.mp3?k=v"},
             {"https://user:pa:ss@host/a#frag", "https://user@host/a#frag"},
             {"http://user@host/a", "http://user@host/a"},
             {"not an address", "not an address"},
         })
        EXPECT_EQ(platform::addressWithoutPassword(text), stored) << text;
}

TEST(Url, OnlyLocalAddressesNameAPath) {
    EXPECT_EQ(platform::pathForFileUrl("/tmp/a b.mp3"), "/tmp/a b.mp3");
    EXPECT_EQ(platform::pathForFileUrl("file:///tmp/a%20b.mp3"), "/tmp/a b.mp3");
    EXPECT_EQ(platform::pathForFileUrl("file://localhost/etc/shadow"), "/etc/shadow");
    for (const char* other :
         {"file://otherhost/x", "http://h/x", "relative.mp3", "file:x", "file:///%zz", ""})
        EXPECT_EQ(platform::pathForFileUrl(other), std::nullopt) << other;
}

struct ResolveCase {
    const char* base;
    const char* relative;
    const char* expected;
};

[[maybe_unused]] static void PrintTo(const ResolveCase& c, std::ostream* os) {
    *os << c.base << " + " << c.relative;
}

class UrlResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(UrlResolve, RelativeAgainstBase) {
    const auto& c = GetParam();
    EXPECT_EQ(resolveUrl(c.base, c.relative), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlResolve,
    ::testing::Values(
        ResolveCase{"http://127.0.0.1:8642/api", "services/x", "http://127.0.0.1:8642/api/services/x"},
        ResolveCase{"http://127.0.0.1:8642/api/", "services/x", "http://127.0.0.1:8642/api/services/x"},
        ResolveCase{"http://127.0.0.1:8642/api/", "/services/x", "http://127.0.0.1:8642/services/x"},
        ResolveCase{"http://Host:1", "services/x?a=1", "http://Host:1/services/x?a=1"},
        ResolveCase{"http://h/api?k=v#f", "x", "http://h/api/x"},
        ResolveCase{"http://h/api", "https://other/y", "https://other/y"},
        ResolveCase{"https://h/api", "//cdn/z.png", "https://cdn/z.png"}));

TEST(Url, FileUrlEscapesEachSegmentAndReadsBackToThePath) {
    const std::string path = "/home/me/Podkaster/Ep 1 #2?.mp3";
    const std::string url = platform::fileUrlForPath(path);
    EXPECT_EQ(url, "file:///home/me/Podkaster/Ep%201%20%232%3F.mp3");
    auto parsed = platform::Url::parse(url);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(platform::unescapePercent(parsed->path), path);
}
