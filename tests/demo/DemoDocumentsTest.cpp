// The demo broadcaster's documents, fetched as the client fetches them and read as the client reads them.

#include "AudioDecoding.hpp"
#include "DemoServerFixture.hpp"
#include "demo/ArtworkPainter.hpp"
#include "demo/AudioClips.hpp"
#include "demo/AudioEncoder.hpp"
#include "demo/DemoTime.hpp"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>

using nlohmann::json;

namespace {

// The catalogue path with the default API key. Once a server is configured with another key, this
// path gets 403.
const std::string kCatalogue =
    "/services/MetaContent.asmx/Stations?apiKey=demo-catalogue-key&detailLevel=Extended";

// The on-air query for one station, for example onAirPath(21, 50) asks for 50 items of station 21.
// The parameters are written in the exact order that RecordsTheQueryAndUserAgentOfEachRequest
// expects to find in the recorded query.
std::string onAirPath(int station, int items = 10) {
    return "/services/MetaContent.ashx?detailLevel=Extended&imageWidth=640&items=" + std::to_string(items) +
           "&method=OnairInformation&stationId=" + std::to_string(station);
}

// Percent-encodes every byte except letters, digits, '-' and '.': a space becomes "%20" and ':'
// becomes "%3A". Reading bytes as unsigned char keeps bytes above 127 at two hex digits, which
// with '%' and the terminator fill hex[4].
std::string escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// A time field that demo::parseTime cannot read records a failure and gives 0, so the caller's
// comparisons still run. A field that is not a JSON string throws from get.
double when(const json& text) {
    auto t = demo::parseTime(text.get<std::string>());
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(0);
}

std::string localPath(const std::string& url, const std::string& base) {
    EXPECT_EQ(url.rfind(base, 0), 0u) << url;
    return "/" + url.substr(base.size());
}

// Every element of a document, newest first as listed.
std::vector<json> elementsOf(const json& document) {
    // The document is an array of programmes, and each programme's Elements array is appended in
    // order.
    std::vector<json> all;
    for (const auto& programme : document)
        for (const auto& element : programme["Elements"])
            all.push_back(element);
    return all;
}

} // namespace

// Adds fetch helpers that check the status and content type before parsing, on top of the
// fixture's get, server and now.
class DemoDocumentsTest : public DemoServerFixture {
protected:
    json getJson(const std::string& path) {
        auto res = get(path);
        EXPECT_TRUE(res) << path;
        if (!res) return {};
        EXPECT_EQ(res->status, 200) << path;
        EXPECT_NE(res->get_header_value("Content-Type").find("application/json"), std::string::npos);
        // Parsing without exceptions: a body that is not JSON gives a discarded value instead of
        // throwing, and a missing response gives null.
        return json::parse(res->body, nullptr, false);
    }

    // The caller owns the document because the returned node points into it. On failure the node
    // is null, and loops over a null node's children run zero times.
    pugi::xml_node getXml(const std::string& path, pugi::xml_document& document) {
        auto res = get(path);
        EXPECT_TRUE(res && res->status == 200) << path;
        if (!res) return {};
        EXPECT_TRUE(document.load_string(res->body.c_str()));
        return document.document_element();
    }
};

TEST_F(DemoDocumentsTest, CatalogueListsFourChannelsWithStreamsLogosAndPages) {
    pugi::xml_document document;
    auto root = getXml(kCatalogue, document);
    std::set<int> ids;
    int mp3 = 0;
    for (auto station : root.children("Station")) {
        ids.insert(station.attribute("Id").as_int());
        EXPECT_FALSE(std::string(station.attribute("Name").value()).empty());
        bool aac = false;
        for (auto d : station.child("Distributions").children("Distribution")) {
            std::string codec = d.child("Format").attribute("Codec").value();
            std::string url = d.child("Url").text().get();
            // Every stream URL lies under the server's live/ path.
            EXPECT_EQ(url.rfind(server->baseUrl() + "live/", 0), 0u) << url;
            aac = aac || codec == "AAC";
            mp3 += codec == "MP3";
        }
        EXPECT_TRUE(aac) << station.attribute("Name").value();
        auto settings = station.child("AppSettings");
        for (const char* page : {"NavigationPodcast", "NavigationRecent", "NavigationVideo"})
            EXPECT_NE(std::string(settings.child(page).text().get()).find("?channel="), std::string::npos);
        EXPECT_EQ(std::string(settings.child("MainTitleColor").text().get()).size(), 7u);
        auto logo = station.child("Images").find_child_by_attribute("Image", "Type", "AppLogo@2x");
        ASSERT_TRUE(logo);
        auto res = get(localPath(logo.child("Url").text().get(), server->baseUrl()));
        ASSERT_TRUE(res && res->status == 200);
        // A PNG file's signature holds "PNG" in bytes 1 to 3.
        EXPECT_EQ(res->body.substr(1, 3), "PNG");
    }
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(ids.count(14));
    // Across the whole catalogue MP3 appears exactly once when the encoder can make it, and never
    // otherwise. AAC is required per station.
    EXPECT_EQ(mp3, demo::AudioEncoder::available(demo::AudioFormat::Mp3) ? 1 : 0);
}

TEST_F(DemoDocumentsTest, CatalogueOfManyChannelsServesEveryOne) {
    demo::DemoConfig config;
    config.channelCount = 120;
    // Restarts the fixture's server with the new configuration; later requests go to it.
    startServer(config);
    pugi::xml_document document;
    std::set<int> ids;
    std::set<std::string> names;
    std::string lastLogo;
    for (auto station : getXml(kCatalogue, document).children("Station")) {
        ids.insert(station.attribute("Id").as_int());
        names.insert(station.attribute("Name").value());
        lastLogo = station.child("Images")
                       .find_child_by_attribute("Image", "Type", "AppLogo@2x")
                       .child("Url")
                       .text()
                       .get();
    }
    // Sets of ids and names of full size prove that all 120 are distinct.
    EXPECT_EQ(ids.size(), 120u);
    EXPECT_EQ(names.size(), 120u);
    EXPECT_TRUE(ids.count(14));
    // The last generated channel has its own logo and on-air information.
    auto logo = get(localPath(lastLogo, server->baseUrl()));
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->status, 200);
    // The highest id is the one generated last.
    auto onAir = get(onAirPath(*ids.rbegin()));
    ASSERT_TRUE(onAir);
    EXPECT_EQ(onAir->status, 200);
}

TEST_F(DemoDocumentsTest, CatalogueAnswersOnlyTheConfiguredApiKey) {
    // The default server refuses a wrong key, a missing key and a request with no query.
    for (std::string query : {"?apiKey=wrong&detailLevel=Extended", "?detailLevel=Extended", ""}) {
        auto res = get("/services/MetaContent.asmx/Stations" + query);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 403) << query;
    }
    demo::DemoConfig config;
    config.apiKey = "0123ABCD-0000-1111-2222-333344445555";
    startServer(config);
    // The default key is now just another wrong key.
    EXPECT_EQ(get(kCatalogue)->status, 403);
    EXPECT_EQ(
        get("/services/MetaContent.asmx/Stations?apiKey=" + config.apiKey + "&detailLevel=Extended")->status,
        200);
}

TEST_F(DemoDocumentsTest, OnAirDocumentDescribesTheRunningProgrammeAndItsElements) {
    json document = getJson(onAirPath(14));
    ASSERT_TRUE(document.is_array());
    ASSERT_FALSE(document.empty());
    const json& programme = document[0];
    EXPECT_EQ(programme["StationId"], 14);
    EXPECT_FALSE(programme["Name"].get<std::string>().empty());
    EXPECT_LE(when(programme["StartDateTime"]), now.load());
    EXPECT_GT(when(programme["EndDateTime"]), now.load());
    ASSERT_FALSE(programme["Hosts"].empty());
    EXPECT_FALSE(programme["Hosts"][0]["Name"].get<std::string>().empty());
    EXPECT_FALSE(programme["AppSettings"]["ContentURL"].get<std::string>().empty());

    auto elements = elementsOf(document);
    EXPECT_LE(elements.size(), 10u);
    int playing = 0;
    // Starts above any real time, so the first element always passes the newest-first check.
    double previousStart = 1e18;
    for (const auto& e : elements) {
        double start = when(e["StartTime"]), stop = when(e["StopTime"]);
        EXPECT_LT(start, stop);
        EXPECT_LE(start, previousStart) << "newest first";
        previousStart = start;
        int state = e["PlayState"];
        // PlayState 2 is running at now, 3 has ended, and anything else must be 1 and still to
        // come. Exactly one element may be running.
        if (state == 2) {
            ++playing;
            EXPECT_LE(start, now.load());
            EXPECT_GT(stop, now.load());
        } else if (state == 3) {
            EXPECT_LE(stop, now.load());
        } else {
            EXPECT_EQ(state, 1);
            EXPECT_GT(start, now.load());
        }
    }
    EXPECT_EQ(playing, 1);
}

TEST_F(DemoDocumentsTest, ElementsOfEveryKindCarryTheirFields) {
    std::set<std::string> kinds;
    // Station 21 with 50 items gives a long enough list to contain every one of the six kinds
    // checked at the end.
    for (const auto& e : elementsOf(getJson(onAirPath(21, 50)))) {
        std::string type = e["Type"];
        kinds.insert(type);
        if (type == "Music") {
            EXPECT_FALSE(e["MusicId"].get<std::string>().empty());
            EXPECT_FALSE(e["Artist"]["Name"].get<std::string>().empty());
            EXPECT_FALSE(e["TrackTitle"].get<std::string>().empty());
            bool full = false, thumb = false;
            for (const auto& image : e["Images"]) {
                // Music needs both a large picture, at least 640 on each side, and a thumbnail of
                // at most 160.
                full = full || (image["Width"] >= 640 && image["Height"] >= 640);
                thumb = thumb || (image["Width"] <= 160 && image["Height"] <= 160);
            }
            EXPECT_TRUE(full && thumb);
        } else {
            EXPECT_FALSE(e["Title"].get<std::string>().empty()) << type;
        }
        if (type == "News") {
            EXPECT_FALSE(e["Elements"].empty());
            EXPECT_FALSE(e["Hosts"][0]["Images"].empty());
        }
        if (type == "Commercial") {
            EXPECT_FALSE(e["Elements"][0]["Customer"].get<std::string>().empty());
        }
        if (type == "Editorial") {
            EXPECT_FALSE(e["LeadText"].get<std::string>().empty());
        }
    }
    EXPECT_EQ(kinds,
              (std::set<std::string>{"Music", "News", "Weather", "Traffic", "Editorial", "Commercial"}));
}

// The info panel's sections read these: links and videos in the social-media lists, sponsors with logos,
// clips, the editorial pictures after the first and the hosts' contact rows. Every address they name is
// served.
TEST_F(DemoDocumentsTest, ElementsCarryWhatTheInfoPanelSectionsShow) {
    json document = getJson(onAirPath(21, 50));
    // Collects the Type of each entry in a list; duplicates collapse.
    auto typesIn = [](const json& list) {
        std::set<std::string> types;
        for (const auto& entry : list)
            types.insert(entry["Type"].get<std::string>());
        return types;
    };
    std::set<std::string> served;
    auto expectServed = [&](const json& url, const char* contentType) {
        const std::string address = url.get<std::string>();
        // Each address is fetched only once; insert reports false for an address already checked.
        if (!served.insert(address).second) return;
        auto res = get(localPath(address, server->baseUrl()));
        // An ASSERT inside a lambda returns only from the lambda, so the loop goes on with the
        // next element.
        ASSERT_TRUE(res) << address;
        EXPECT_EQ(res->status, 200) << address;
        EXPECT_NE(res->get_header_value("Content-Type").find(contentType), std::string::npos) << address;
    };
    auto expectSponsor = [&](const json& element) {
        // Exactly one sponsor, whose first image must be served as PNG.
        ASSERT_EQ(element["Sponsors"].size(), 1u);
        const json& sponsor = element["Sponsors"][0];
        EXPECT_FALSE(sponsor["PreText"].get<std::string>().empty());
        EXPECT_FALSE(sponsor["MainText"].get<std::string>().empty());
        expectServed(sponsor["Images"][0]["Url"], "image/png");
    };
    std::set<std::string> seen;
    for (const auto& e : elementsOf(document)) {
        const std::string type = e["Type"];
        seen.insert(type);
        if (type == "Music") {
            EXPECT_EQ(typesIn(e["SocialMediaList"]), (std::set<std::string>{"Spotify", "YouTube"}));
        } else if (type == "News") {
            expectServed(e["Distributions"][0]["Url"], "audio/");
        } else if (type == "Editorial") {
            EXPECT_EQ(typesIn(e["SocialMediaList"]), (std::set<std::string>{"IncludeURL", "YouTube"}));
            ASSERT_GE(e["Images"].size(), 3u);
            for (size_t i = 1; i < e["Images"].size(); ++i)
                expectServed(e["Images"][i]["Url"], "image/");
            expectServed(e["Distributions"][0]["Url"], "audio/");
            expectSponsor(e);
        } else if (type == "Weather" || type == "Traffic") {
            ASSERT_EQ(typesIn(e["SocialMediaList"]), std::set<std::string>{"IncludeURL"});
            expectServed(e["SocialMediaList"][0]["Value"], "text/html");
            expectSponsor(e);
        }
    }
    EXPECT_TRUE(seen.count("Editorial") && seen.count("Weather") && seen.count("Traffic"));
    for (const auto& host : document[0]["Hosts"]) {
        EXPECT_TRUE(typesIn(host["SocialMediaList"]).count("E-mail"));
        EXPECT_TRUE(typesIn(host["SocialMediaList"]).count("Twitter"));
        expectServed(host["Images"][0]["Url"], "image/jpeg");
    }
}

TEST_F(DemoDocumentsTest, OnAirDocumentAdvancesWithTheClock) {
    demo::DemoConfig config;
    // A tenth of a minute, six seconds per element, keeps the schedule short.
    config.minutesPerElement = 0.1;
    startServer(config);
    auto playingElement = [&] {
        for (const auto& e : elementsOf(getJson(onAirPath(14))))
            if (e["PlayState"] == 2) return e;
        return json();
    };
    json first = playingElement();
    ASSERT_FALSE(first.is_null());
    // Moving the fixture's clock half a second past the running element's stop time must bring on
    // the next element. That element starts exactly where the first stopped, and the first now
    // reads as played (3).
    now = when(first["StopTime"]) + 0.5;
    json second = playingElement();
    ASSERT_FALSE(second.is_null());
    EXPECT_EQ(second["StartTime"], first["StopTime"]);
    bool playedNow = false;
    for (const auto& e : elementsOf(getJson(onAirPath(14))))
        playedNow = playedNow || (e["StartTime"] == first["StartTime"] && e["PlayState"] == 3);
    EXPECT_TRUE(playedNow);
}

TEST_F(DemoDocumentsTest, PastElementsAreThoseBeforeTheRequestedTime) {
    // Two hours before the fixture's clock, sent as d in demo::formatGmt's form and
    // percent-encoded by escaped.
    double d = now.load() - 7200;
    auto path = [](const std::string& dText) {
        return "/services/MetaContent.ashx?d=" + escaped(dText) +
               "&detailLevel=Extended&imageWidth=640&items=8&method=PastElements&stationId=22";
    };
    auto elements = elementsOf(getJson(path(demo::formatGmt(d))));
    // All eight returned elements started at or before d and have ended.
    ASSERT_EQ(elements.size(), 8u);
    for (const auto& e : elements) {
        EXPECT_LE(when(e["StartTime"]), d);
        EXPECT_EQ(e["PlayState"], 3);
    }
    // Asked for a time ahead of now, the service knows only what has started.
    for (const auto& e : elementsOf(getJson(path(demo::formatGmt(now.load() + 1200)))))
        EXPECT_LE(when(e["StartTime"]), now.load());
    // A d in any other layout than formatGmt's is refused with 400.
    EXPECT_EQ(get(path("14.12.2026 08:00"))->status, 400);
}

TEST_F(DemoDocumentsTest, BadServiceRequestsGetTheStatusOfARealService) {
    struct Case {
        std::string path;
        int status;
    } cases[] = {
        {"/services/MetaContent.ashx", 400},
        {"/services/MetaContent.ashx?method=Bogus&stationId=14", 400},
        {"/services/MetaContent.ashx?method=OnairInformation", 400},
        {"/services/MetaContent.ashx?method=OnairInformation&stationId=abc", 400},
        {"/services/MetaContent.ashx?method=OnairInformation&stationId=14&items=ten", 400},
        {"/services/MetaContent.ashx?method=OnairInformation&stationId=99", 404},
        {"/services/MetaContent.ashx?method=Podcast&id=9999&items=20", 404},
        {"/services/MetaContent.ashx?method=Podcasts&stationid=99", 404},
        {"/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/nope/1", 404},
        {"/demo/artwork/cover/99999_640x640.jpg", 404},
        {"/demo/artwork/cover/10001_64000x640.jpg", 404},
        {"/demo/audio/../../etc/passwd", 404},
        {"/live/no-such-channel.aac", 404},
        {"/no/such/path", 404},
    };
    for (const auto& c : cases) {
        auto res = get(c.path);
        ASSERT_TRUE(res) << c.path;
        EXPECT_EQ(res->status, c.status) << c.path;
    }
}

TEST_F(DemoDocumentsTest, PodcastServiceListsProgrammesAndDownloadableEpisodes) {
    // "640%2C130" is "640,130" percent-encoded, so each programme must offer pictures at exactly
    // those two widths.
    json index = getJson("/services/MetaContent.ashx?imagewidth=640%2C130&method=Podcasts&stationid=14");
    ASSERT_TRUE(index.is_array());
    ASSERT_FALSE(index.empty());
    for (const auto& p : index) {
        std::set<int> widths;
        for (const auto& image : p["Images"])
            widths.insert(image["Width"].get<int>());
        EXPECT_EQ(widths, (std::set<int>{640, 130}));
    }
    int id = index[0]["Id"];
    json programme = getJson("/services/MetaContent.ashx?id=" + std::to_string(id) +
                             "&imagewidth=640%2C130&items=20&method=Podcast");
    ASSERT_TRUE(programme.is_object());
    ASSERT_FALSE(programme["Items"].empty());
    EXPECT_LE(programme["Items"].size(), 20u);
    for (const auto& episode : programme["Items"]) {
        EXPECT_LE(when(episode["PublishedDate"]), now.load());
        EXPECT_FALSE(episode["Title"].get<std::string>().empty());
        EXPECT_FALSE(episode["Duration"].get<std::string>().empty());
    }
    json recent =
        getJson("/services/MetaContent.ashx?imagewidth=640%2C130&items=20&method=PodcastItems&stationid=14");
    ASSERT_EQ(recent.size(), 20u);
    // Recent episodes come newest first: each published date is no earlier than the next one.
    for (size_t i = 1; i < recent.size(); ++i)
        EXPECT_GE(when(recent[i - 1]["PublishedDate"]), when(recent[i]["PublishedDate"]));
    EXPECT_GT(recent[0]["PodcastId"].get<int>(), 0);

    std::string path = localPath(programme["Items"][0]["Path"], server->baseUrl());
    auto file = get(path);
    ASSERT_TRUE(file && file->status == 200);
    bool mp3 = path.ends_with(".mp3");
    // The file's extension picks the decoder. The length must come within half a second of the
    // clip length, and an RMS above 0.01 shows that the clip is not silence.
    auto audio = decodeAudio(file->body, mp3 ? EncodedFormat::Mp3 : EncodedFormat::Adts);
    EXPECT_NEAR(audio.seconds, demo::AudioClips::kEpisodeSeconds, 0.5);
    EXPECT_GT(audio.rms, 0.01);
}

TEST_F(DemoDocumentsTest, SettingsDocumentHoldsAboutUploadAndAds) {
    demo::DemoConfig config;
    config.upload.port = 21021;
    config.upload.user = "listener";
    config.upload.password = "secret-of-the-day";
    startServer(config);
    pugi::xml_document document;
    auto root = getXml("/kzo/onairXML/SkoraApp_settings.xml", document);
    auto about = root.child("about");
    EXPECT_FALSE(std::string(about.child("Text").text().get()).empty());
    std::set<std::string> types;
    for (auto row : about.child("SocialMediaList").children("SocialMedia")) {
        types.insert(row.attribute("type").value());
        EXPECT_FALSE(std::string(row.child("Title").text().get()).empty());
        EXPECT_FALSE(std::string(row.child("Value").text().get()).empty());
    }
    for (const char* type : {"Phone", "E-mail", "Homepage"})
        EXPECT_TRUE(types.count(type)) << type;
    auto upload = root.child("upload");
    // The server address is built from the configured port on the loopback address, and user and
    // password are echoed as configured.
    EXPECT_STREQ(upload.child("server").text().get(), "ftp://127.0.0.1:21021");
    EXPECT_STREQ(upload.child("user").text().get(), "listener");
    EXPECT_STREQ(upload.child("password").text().get(), "secret-of-the-day");
    auto ads = root.child("ads");
    for (const char* number :
         {"AdIntervalBetween", "AdIntervalAfterAction", "TimeBeforeFirstAd", "TimeAfterAction"})
        EXPECT_GT(ads.child(number).text().as_double(), 0) << number;
    EXPECT_FALSE(std::string(ads.child("DFPAdUnitId").text().get()).empty());
    EXPECT_FALSE(std::string(ads.child("DFPAdType").text().get()).empty());
}

TEST_F(DemoDocumentsTest, ArtistMetadataAnswersEveryMusicIdItPlays) {
    std::set<std::string> seen;
    for (const auto& e : elementsOf(getJson(onAirPath(14, 50)))) {
        // Skips non-music elements and music ids already checked, so each artist is asked for
        // once.
        if (e["Type"] != "Music" || !seen.insert(e["MusicId"].get<std::string>()).second) continue;
        json artist = getJson("/KovraWebAPI/GetArtistVariousSourcesInfoByMusicId/" +
                              e["MusicId"].get<std::string>() + "/1");
        EXPECT_EQ(artist["ArtistName"], e["Artist"]["Name"]);
        EXPECT_FALSE(artist["Biographies"].get<std::string>().empty());
        EXPECT_FALSE(artist["YouTube"]["Url"].get<std::string>().empty());
        EXPECT_FALSE(artist["GoogleImages"].empty());
        EXPECT_GT(artist["GoogleImages"][0]["Width"].get<int>(), 0);
        EXPECT_FALSE(artist["FacebookPost"]["Message"].get<std::string>().empty());
        EXPECT_FALSE(artist["Instagram"]["Image"]["Url"].get<std::string>().empty());
        for (const auto& post : artist["TwitterPosts"])
            EXPECT_LT(when(post["postdate"]), now.load());
    }
    // At least three distinct music ids must have been played.
    EXPECT_GE(seen.size(), 3u);
}

TEST_F(DemoDocumentsTest, ArtworkHasTheAnnouncedSizeAndFormat) {
    json document = getJson(onAirPath(14, 50));
    // The programme's picture and its first host's picture, followed by the first picture of every
    // music element.
    std::vector<std::string> urls = {document[0]["Images"][0]["Url"],
                                     document[0]["Hosts"][0]["Images"][0]["Url"]};
    for (const auto& e : elementsOf(document))
        if (e["Type"] == "Music") urls.push_back(e["Images"][0]["Url"]);
    for (const auto& url : urls) {
        auto res = get(localPath(url, server->baseUrl()));
        ASSERT_TRUE(res && res->status == 200) << url;
        EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
        // JPEG start of image, then the frame header somewhere later gives the size.
        ASSERT_GE(res->body.size(), 100u);
        EXPECT_EQ(static_cast<unsigned char>(res->body[0]), 0xFF);
        EXPECT_EQ(static_cast<unsigned char>(res->body[1]), 0xD8);
        auto sof = res->body.find("\xFF\xC0");
        ASSERT_NE(sof, std::string::npos);
        auto byte = [&](size_t i) { return static_cast<unsigned char>(res->body[sof + i]); };
        // In the SOF0 header, bytes 2 to 3 after the marker hold the length, 4 holds the
        // precision, 5 to 6 the height and 7 to 8 the width, all big-endian. Bytes 02 80 therefore
        // read 640, and the string is written width x height, as in "640x640".
        std::string size =
            std::to_string(byte(7) << 8 | byte(8)) + "x" + std::to_string(byte(5) << 8 | byte(6));
        EXPECT_NE(url.find("_" + size + "."), std::string::npos) << url << " is " << size;
    }
    // The same name gives the same picture.
    EXPECT_EQ(get(localPath(urls.back(), server->baseUrl()))->body,
              get(localPath(urls.back(), server->baseUrl()))->body);
}

TEST_F(DemoDocumentsTest, RecordsTheQueryAndUserAgentOfEachRequest) {
    get(onAirPath(14), {{"User-Agent", "GqiWvlu/iOS-Linux-Skora Radio"}});
    // The server logs each request; the last entry is the one just made.
    auto requests = server->requests();
    ASSERT_FALSE(requests.empty());
    const auto& r = requests.back();
    EXPECT_EQ(r.path, "/services/MetaContent.ashx");
    EXPECT_EQ(r.query, "detailLevel=Extended&imageWidth=640&items=10&method=OnairInformation&stationId=14");
    EXPECT_EQ(r.params.find("stationId")->second, "14");
    // The user agent is recorded exactly as it was sent.
    EXPECT_EQ(r.userAgent, "GqiWvlu/iOS-Linux-Skora Radio");
}

// A picture's text breaks between words only, at every size the pictures come in: a word that does
// not fit is set smaller (a tablet's large thumbnail read "Konkurran-se"), and one that fits at no
// size ends in an ellipsis.
TEST(DemoArtworkText, LinesBreakBetweenWordsOnly) {
    // Each case gives a text, a width and a band; every band here is 0.3 of its width.
    const struct {
        const char* text;
        double width, band;
    } cases[] = {{"Konkurranse", 640, 192},   {"Konkurranse", 150, 45},
                 {"Ettermiddag", 130, 39},    {"Lytterne forteller", 640, 192},
                 {"Gjest i studio", 150, 45}, {"Spelemannslagsfestivalen", 40, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(int(c.width)));
        const auto lines = demo::textLines(c.text, c.width, c.band, true);
        ASSERT_FALSE(lines.empty());
        std::string words;
        for (const auto& line : lines) {
            EXPECT_EQ(line.find('-'), std::string::npos) << line;
            // Rejoins the lines with single spaces after trimming trailing spaces. An all-space
            // line trims to empty, because find_last_not_of gives npos and npos + 1 is 0, and such
            // a line adds no separator.
            words +=
                (words.empty() || line.empty() ? "" : " ") + line.substr(0, line.find_last_not_of(' ') + 1);
        }
        // Either every word whole, or a word cut at its end with an ellipsis.
        const std::string text = c.text;
        if (words != text) {
            ASSERT_GE(words.size(), 3u);
            // The ellipsis takes three bytes in UTF-8, so it is checked as the last three bytes,
            // and what comes before it must begin the original text.
            EXPECT_EQ(words.substr(words.size() - 3), "\u2026") << words;
            EXPECT_EQ(text.find(words.substr(0, words.size() - 3)), 0u) << words;
        }
    }
}
