/*
 * Tests the contribution uploader. It covers the remote file names it builds, the upload login it
 * reads from the settings document, and sending a recording or photo with a JSON side file to a
 * loopback FTP server. It also covers clearing folders left by earlier runs. One FtpTestServer
 * serves the whole suite. Each test gets a fresh app root, an HTTP server whose settings route
 * names that FTP server with a chosen login, and a reset shared manager. Callbacks append to
 * events, so tests compare the order of what happened, and waitForEnd runs the manual loop until
 * enough completions or errors have arrived.
 */
#include "speakup/KRFtpManager.hpp"

#include "FtpTestServer.hpp"
#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "platform/Dates.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"
#include "platform/ManualRunLoop.hpp"
#include "platform/Settings.hpp"
#include "platform/VendorIdentifier.hpp"
#include "platform/WorkHold.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>

namespace {

using testsupport::FtpTestServer;

// Real uploads on loopback take well under a second; this only bounds a broken test.
constexpr std::chrono::seconds WaitLimit{30};

// Builds a settings document with the server, user and password inside the upload element; the
// fixture serves it at the settings route.
std::string settingsWithLogin(const std::string& server, const std::string& user,
                              const std::string& password) {
    return "<?xml version=\"1.0\"?><settings><upload><server>" + server + "</server><user>" + user +
           "</user><password>" + password + "</password></upload></settings>";
}

// The remote name is station,time,media,name,phone,email,vendor.ext. Each field is percent-escaped
// so it stays one comma-free segment: "Lytter, Radio" loses its comma and its space becomes %20.
// Slashes, colons, percent signs, CR/LF and quotes are escaped, while ".." on its own is left as
// it is.
TEST(KRFtpManagerNames, EveryFieldIsOneSegmentWithoutCommas) {
    testsupport::TempFolder root;
    platform::Folders::setRoot(root.path());
    const struct {
        const char* value;
        const char* escaped;
    } cases[] = {
        {"Lytter, Radio", "Lytter%20Radio"},
        {"Æ", "%C3%86"},
        {"Alpha 1", "Alpha%201"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd"},
        {"..", ".."},
        {"a\\b", "a%5Cb"},
        {"C:stream", "C%3Astream"},
        {"100%", "100%25"},
        {"x\r\nDELE y", "x%0D%0ADELE%20y"},
        {"\"quoted\"", "%22quoted%22"},
    };
    const platform::Moment moment =
        *platform::parseDate("2026-12-14 09:05:07", "yyyy-MM-dd HH:mm:ss", platform::Zone::Local);
    // The vendor identifier must be an upper-case UUID, and every remote name ends with it.
    const std::string vendor = platform::vendorIdentifier();
    EXPECT_TRUE(
        std::regex_match(vendor, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    for (const auto& c : cases) {
        const KRFtpManager::Metadata metadata{
            {"station", c.value}, {"name", c.value}, {"phone", c.value}, {"media", "audio"}};
        const std::string e = c.escaped;
        EXPECT_EQ(KRFtpManager::remoteFileWithFilename("audio.m4a", metadata, moment),
                  e + ",20261214090507,audio," + e + "," + e + ",email," + vendor + ".m4a")
            << c.value;
    }
    // Fields absent from the metadata read "(null)". The time is local, written as yyyyMMddHHmmss.
    EXPECT_EQ(KRFtpManager::remoteFileWithFilename("data.json", {{"media", "image"}}, moment),
              "(null),20261214090507,image,(null),(null),email," + vendor + ".json");
    // The extension comes from the picked file's name: the same rule holds for it.
    for (const auto& [fileName, extension] : std::initializer_list<std::pair<const char*, const char*>>{
             {"clip.m4a,x", "m4ax"},
             {"photo.j/p:g", "j%2Fp%3Ag"},
             {"video.mov\r\nDELE y", "mov%0D%0ADELE%20y"}})
        EXPECT_EQ(KRFtpManager::remoteFileWithFilename(fileName, {{"media", "image"}}, moment),
                  "(null),20261214090507,image,(null),(null),email," + vendor + "." + extension)
            << fileName;
    platform::Folders::setRoot("");
}

// A full upload element gives all three keys, and a server alone gives an empty user and pass.
// Without a server, or without an upload element, the result is an empty Login. Unparsable XML
// gives nullopt.
TEST(KRFtpManagerLogin, ReadsTheUploadElement) {
    const struct {
        std::string document;
        std::optional<KRFtpManager::Login> login;
    } cases[] = {
        {settingsWithLogin("ftp://h", "u", "p"),
         KRFtpManager::Login{{"server", "ftp://h"}, {"user", "u"}, {"pass", "p"}}},
        {"<s><upload><server>h</server></upload></s>",
         KRFtpManager::Login{{"server", "h"}, {"user", ""}, {"pass", ""}}},
        {"<s><upload><user>u</user><password>p</password></upload></s>", KRFtpManager::Login{}},
        {"<s><ads/></s>", KRFtpManager::Login{}},
        {"<s><upload>", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRFtpManager::parseLoginXml(c.document), c.login) << c.document;
}

// A settings document on an HTTP server that names a real FTP server with two accounts.
class KRFtpManagerTest : public ::testing::Test {
protected:
    // One FTP server with two accounts serves every test in the suite and is deleted after the
    // last one.
    static void SetUpTestSuite() {
        ftp = new FtpTestServer({.users = {{"listener", "first-secret"}, {"second", "second-secret"}}});
    }
    static void TearDownTestSuite() {
        delete ftp;
        ftp = nullptr;
    }

    // This runs in the constructor, before SetUp, so the root, the WebHost setting, a fresh
    // manager and the first login are all in place when SetUp registers callbacks.
    KRFtpManagerTest() {
        platform::Folders::setRoot(root.path());
        platform::Settings::shared().set(platform::setting::WebHost, http.url("/"));
        KRFtpManager::resetSharedManager();
        useLogin("listener", "first-secret");
    }
    // Reloads the settings to undo the WebHost change, and clears the folder root.
    ~KRFtpManagerTest() override {
        KRFtpManager::resetSharedManager();
        platform::Settings::shared().reload();
        platform::Folders::setRoot("");
    }
    // The assertion stops the test, printing the server's log, if the shared server did not start.
    void SetUp() override {
        ASSERT_TRUE(ftp->running()) << ftp->log();
        ftp->clearUploads();
        auto& manager = KRFtpManager::sharedManager();
        manager.setOnFtpStarted([this] { events.push_back("started"); });
        // Consecutive progress calls collapse into one "progress" event, while every fraction is
        // still kept.
        manager.setOnFtpProgress([this](float f) {
            if (events.empty() || events.back() != "progress") events.push_back("progress");
            fractions.push_back(f);
        });
        // Takes a snapshot of the server's files at the moment of completion, to show what was
        // uploaded by then.
        manager.setOnFtpCompleted([this] {
            events.push_back("completed");
            filesAtCompletion = ftp->files(currentUser);
        });
        manager.setOnFtpError([this](const net::FtpError& error) {
            events.push_back("error");
            errors.push_back(error);
        });
    }

    void useLogin(const std::string& user, const std::string& password) {
        currentUser = user;
        http.route("/kzo/onairXML/SkoraApp_settings.xml",
                   {.body = settingsWithLogin(ftp->url(), user, password)});
    }
    // Counts completions plus errors. runUntilIdle afterwards lets work queued behind the last
    // callback finish before the test inspects files.
    void waitForEnd(size_t contributions = 1) {
        loop->runUntil(
            [&] {
                return static_cast<size_t>(std::count(events.begin(), events.end(), "completed") +
                                           std::count(events.begin(), events.end(), "error")) >=
                       contributions;
            },
            WaitLimit);
        loop->runUntilIdle();
    }
    std::string uploaded(const std::string& user, const std::string& name) const {
        return platform::readFile(ftp->home(user) + "/" + name).value_or("<missing>");
    }
    // Cuts at the last dot, e.g. "a,b.m4a" gives "a,b".
    static std::string stem(const std::string& name) { return name.substr(0, name.rfind('.')); }

    static FtpTestServer* ftp;
    testsupport::TempFolder root;
    testsupport::TestServer http;
    platform::ScopedManualRunLoop loop;
    std::string currentUser;
    std::vector<std::string> events;
    std::vector<float> fractions;
    std::vector<net::FtpError> errors;
    std::vector<std::string> filesAtCompletion;
};

FtpTestServer* KRFtpManagerTest::ftp = nullptr;

TEST_F(KRFtpManagerTest, RecordingAndItsSideFileLandUnderOneNameBeforeTheThankYou) {
    // 1 MiB plus 3 bytes of a repeating i % 253 pattern, so any dropped, reordered or truncated
    // block changes the bytes on the server.
    std::string recording(1024 * 1024 + 3, '\0');
    for (size_t i = 0; i < recording.size(); ++i)
        recording[i] = static_cast<char>(i % 253);
    const std::string path = platform::joinPath(platform::Folders::documents(), "sound0.m4a");
    ASSERT_TRUE(platform::writeFileAtomically(path, recording));
    platform::LogCapture log;
    KRFtpManager::sharedManager().sendFile(path, "audio.m4a",
                                           {{"station", "Alpha 1"},
                                            {"name", "../Lytter, Radio"},
                                            {"phone", "555"},
                                            {"description", "Hei fra \"hytta\" 🎣"},
                                            {"media", "audio"}});
    waitForEnd();
    EXPECT_EQ(events, (std::vector<std::string>{"started", "progress", "completed"}));
    ASSERT_FALSE(fractions.empty());
    EXPECT_FLOAT_EQ(fractions.back(), 1.0f);
    const auto files = ftp->files("listener");
    ASSERT_EQ(files.size(), 2u);
    // Both files must already be on the server when completion fires, not only the recording.
    EXPECT_EQ(filesAtCompletion, files) << "thanked before the side file was on the server";
    const std::string json = files[0].ends_with(".json") ? files[0] : files[1];
    const std::string media = files[0].ends_with(".m4a") ? files[0] : files[1];
    // The recording and its side file share one remote name and differ only by extension.
    EXPECT_EQ(stem(json), stem(media));
    EXPECT_TRUE(std::regex_match(
        media, std::regex("Alpha%201,\\d{14},audio,..%2FLytter%20Radio,555,email,[0-9A-F-]{36}\\.m4a")))
        << media;
    EXPECT_EQ(uploaded("listener", media), recording);
    // The side file holds only the description, with its quotes escaped and the emoji kept.
    EXPECT_EQ(uploaded("listener", json), "{\"Description\":\"Hei fra \\\"hytta\\\" 🎣\"}");
    // A recording that was sent is deleted, and the log carries neither the password nor the
    // upload element.
    EXPECT_FALSE(platform::fileExists(path));
    EXPECT_FALSE(log.contains("first-secret"));
    EXPECT_FALSE(log.contains("<upload>"));
}

// Two sends are queued back to back. Each must upload its own photo and side file, and the
// temporary folder must be empty afterwards.
TEST_F(KRFtpManagerTest, PhotoCopiesAreGoneAfterwardsAndTwoSendsShareNoFiles) {
    KRFtpManager::sharedManager().sendData("first photo", "photo.jpg",
                                           {{"name", "A"}, {"media", "image"}, {"description", "1"}});
    KRFtpManager::sharedManager().sendData("second photo", "photo.jpg",
                                           {{"name", "B"}, {"media", "image"}, {"description", "2"}});
    waitForEnd(2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "completed"), 2);
    std::map<std::string, std::string> byName;
    for (const auto& name : ftp->files("listener"))
        byName[name.substr(name.find(",image,") + 7, 1) + name.substr(name.rfind('.'))] =
            uploaded("listener", name);
    EXPECT_EQ(byName, (std::map<std::string, std::string>{{"A.jpg", "first photo"},
                                                          {"A.json", "{\"Description\":\"1\"}"},
                                                          {"B.jpg", "second photo"},
                                                          {"B.json", "{\"Description\":\"2\"}"}}));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(platform::Folders::temporary()))
        left.push_back(entry.path().filename());
    // The message is only built when the check fails, so front() is read only when left has an
    // entry.
    EXPECT_TRUE(left.empty()) << left.front();
}

// A rejected login must give exactly one 530 error, with no progress, nothing on the server and
// the recording kept. The password must not reach the log.
TEST_F(KRFtpManagerTest, WrongLoginIsReportedOnceAndSendsNothing) {
    useLogin("listener", "wrong-secret");
    const std::string path = platform::joinPath(platform::Folders::documents(), "sound0.m4a");
    platform::writeFileAtomically(path, "recording");
    platform::LogCapture log;
    KRFtpManager::sharedManager().sendFile(path, "audio.m4a", {{"media", "audio"}, {"description", "d"}});
    waitForEnd();
    // Runs another 200 ms with a condition that never holds, so a late second error would be
    // recorded before the checks.
    loop->runUntil([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(events, (std::vector<std::string>{"started", "error"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, 530);
    EXPECT_EQ(errors[0].message, "Not logged in.");
    EXPECT_TRUE(ftp->files("listener").empty());
    EXPECT_TRUE(platform::fileExists(path)) << "the recording is kept for another try";
    EXPECT_FALSE(log.contains("wrong-secret"));
    // The side file stays unsent and in place, until the next contribution goes out.
    auto sideFiles = [] {
        std::vector<std::string> found;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(platform::Folders::temporary()))
            if (entry.path().filename() == "data.json")
                found.push_back(platform::readFile(entry.path()).value_or("<unreadable>"));
        return found;
    };
    // The unsent side file stays in place until the next contribution goes out. It is then
    // replaced by that contribution's side file, and only one remains.
    EXPECT_EQ(sideFiles(), std::vector<std::string>{"{\"Description\":\"d\"}"});
    KRFtpManager::sharedManager().sendData("photo", "photo.jpg", {{"media", "image"}, {"description", "e"}});
    waitForEnd(2);
    EXPECT_EQ(sideFiles(), std::vector<std::string>{"{\"Description\":\"e\"}"});
}

// A settings document without an upload element, broken XML, a 404 or an empty 204 must all give
// one "Hostname is nil." error without "started". No client is kept afterwards.
TEST_F(KRFtpManagerTest, NoLoginTellsTheListener) {
    const struct {
        int status;
        std::string body;
    } cases[] = {{200, "<settings><ads/></settings>"}, {200, "<settings><upload>"}, {404, ""}, {204, ""}};
    for (const auto& c : cases) {
        events.clear();
        errors.clear();
        http.route("/kzo/onairXML/SkoraApp_settings.xml", {.status = c.status, .body = c.body});
        KRFtpManager::sharedManager().sendData("x", "photo.jpg", {{"media", "image"}});
        waitForEnd();
        EXPECT_EQ(events, std::vector<std::string>{"error"}) << c.status << c.body;
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].message, "Hostname is nil.");
    }
    EXPECT_EQ(KRFtpManager::sharedManager().manager(), nullptr);
}

// The client made for the first contribution is reused even after the served login changes. Both
// uploads therefore land under the first account: two files each, four in all.
TEST_F(KRFtpManagerTest, ASecondContributionUsesTheFirstClientEvenWhenTheLoginChanged) {
    KRFtpManager::sharedManager().sendData("one", "photo.jpg", {{"media", "image"}});
    waitForEnd();
    const net::FtpClient* first = KRFtpManager::sharedManager().manager();
    ASSERT_NE(first, nullptr);
    useLogin("second", "second-secret");
    // useLogin set currentUser to "second"; this sets it back because the completion snapshot must
    // read the account the files actually go to.
    currentUser = "listener";
    loop->advance(1); // another second: another remote name
    KRFtpManager::sharedManager().sendData("two", "photo.jpg", {{"media", "image"}});
    waitForEnd(2);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "progress", "completed", "started", "progress",
                                                "completed"}));
    EXPECT_EQ(KRFtpManager::sharedManager().manager(), first);
    EXPECT_EQ(first->login().user, "listener");
    EXPECT_EQ(ftp->files("listener").size(), 4u) << "both contributions under the first login";
    EXPECT_TRUE(ftp->files("second").empty());
}

// A listener who quit after a failed send left the contribution's folder behind: the next run removes
// it as it starts, and nothing else: not this run's folders, not those another running instance
// holds, not other names, not what a link names.
TEST(KRFtpManagerLeftovers, AnEarlierRunsUnsentFoldersGoAndNothingElse) {
    namespace fs = std::filesystem;
    testsupport::TempFolder root;
    platform::Folders::setRoot(root.path());
    const std::string tmp = platform::Folders::temporary();
    const std::string outside = root.file("outside");
    fs::create_directory(outside);
    std::ofstream(outside + "/keep.jpg") << "not the app's";
    // One hour back, so the time surely predates this process's start.
    const auto beforeThisProcess = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto contribution = [&](const std::string& name, bool earlier) {
        const std::string path = platform::joinPath(tmp, name);
        fs::create_directory(path);
        std::ofstream(path + "/photo.jpg") << "photo";
        std::ofstream(path + "/data.json") << "{\"Description\":\"d\"}";
        fs::create_symlink(outside + "/keep.jpg", path + "/link.jpg");
        // Only "earlier" folders are given the old time; the others keep their creation time,
        // which falls after the process started.
        if (earlier) fs::last_write_time(path, beforeThisProcess);
        return path;
    };
    const std::string stale = contribution("speakup-3f2504e0-4f89-41d3-9a0c-0305e82c3301", true);
    const std::string held = contribution("speakup-3f2504e0-4f89-41d3-9a0c-0305e82c3305", true);
    // The hold marks the folder as in use by a running instance and stays alive until the end of
    // the test.
    auto hold = platform::WorkHold::take(held);
    ASSERT_TRUE(hold);
    const std::vector<std::string> kept{
        contribution("speakup-3f2504e0-4f89-41d3-9a0c-0305e82c3302", false), // this run's own
        held,                                                                // another run's, still sending
        contribution("speakup-notes", true),
        contribution("speakup-3f2504e0-4f89-41d3-9a0c-0305e82c33", true),
        contribution("recordings", true),
    };
    const std::string file = platform::joinPath(tmp, "speakup-3f2504e0-4f89-41d3-9a0c-0305e82c3303");
    std::ofstream(file) << "a file";
    fs::last_write_time(file, beforeThisProcess);
    const std::string link = platform::joinPath(tmp, "speakup-3f2504e0-4f89-41d3-9a0c-0305e82c3304");
    fs::create_directory_symlink(outside, link);
    // The link target is made old too, so the link would pass an age check if it were followed.
    fs::last_write_time(outside, beforeThisProcess);

    platform::LogCapture log;
    KRFtpManager::removeStaleFolders();
    // symlink_status makes even a dangling link left in this place count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
    EXPECT_TRUE(log.contains("Removed speakup-3f2504e0-4f89-41d3-9a0c-0305e82c3301, left by a contribution"));
    EXPECT_TRUE(log.contains("Kept speakup-3f2504e0-4f89-41d3-9a0c-0305e82c3305: a running instance"));
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path + "/photo.jpg")) << path;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_TRUE(fs::is_symlink(link));
    // The removed folder held a link to keep.jpg; its text must be unchanged, so removal did not
    // follow the link.
    EXPECT_EQ(platform::readFile(outside + "/keep.jpg"), "not the app's");
    platform::Folders::setRoot("");
}

} // namespace
