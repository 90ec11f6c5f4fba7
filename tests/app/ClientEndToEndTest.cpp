// The headless client against the demo broadcaster, as a newcomer runs them: the channel list
// arrives, the first channel plays, track changes follow the on-air documents, and the broadcaster
// sees the client's requests as the services expect them.

#include "FtpTestServer.hpp"
#include "MappedLibraries.hpp"
#include "PrivateDisplay.hpp"
#include "PrivateSessionBus.hpp"
#include "TempFolder.hpp"
#include "TestServer.hpp"
#include "demo/DemoServer.hpp"
#include "platform/Folders.hpp"

#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

struct ClientRun {
    int exitCode = -1;
    std::vector<std::string> lines;

    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& line : lines)
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
};

// onLine sees each line as it comes, with the client still running. program: the command run; withLog:
// the log (standard error) is read among the lines.
ClientRun runClient(const std::vector<std::string>& options,
                    const std::function<void(const std::string& line, pid_t client)>& onLine = {},
                    std::string program = SKORA_RADIO, bool withLog = false) {
    ClientRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (withLog)
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = options;
    std::vector<char*> argv = {program.data()};
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    FILE* out = fdopen(fds[0], "r");
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, out)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (onLine) onLine(line, pid);
        run.lines.push_back(line);
    }
    std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// The lines of the runs one after the other, for a failure's message.
std::string transcriptOf(std::initializer_list<const ClientRun*> runs) {
    std::string transcript;
    for (const auto* run : runs)
        for (const auto& line : run->lines)
            transcript += line + "\n";
    return transcript;
}

// Root mean square of the 16-bit samples after the 44-byte header of a WAV file.
double wavLevel(const std::string& path, size_t* samples) {
    std::string bytes = platform::readFile(path).value_or(std::string());
    *samples = bytes.size() > 44 ? (bytes.size() - 44) / 2 : 0;
    double sum = 0;
    for (size_t i = 0; i < *samples; ++i) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + 44 + 2 * i, 2);
        sum += double(sample) * sample;
    }
    return *samples ? std::sqrt(sum / double(*samples)) : 0;
}

bool anyRequest(const std::vector<demo::RecordedRequest>& requests,
                const std::function<bool(const demo::RecordedRequest&)>& matches) {
    for (const auto& request : requests)
        if (matches(request)) return true;
    return false;
}

std::string param(const demo::RecordedRequest& request, const std::string& key) {
    auto it = request.params.find(key);
    return it == request.params.end() ? std::string() : it->second;
}

// Puts a built file into folder, as an installation lays the programs and their modules side by side.
void placeBeside(const std::filesystem::path& built, const testsupport::TempFolder& folder) {
    const std::string name = built.filename().string();
    std::error_code error;
    std::filesystem::create_hard_link(built, folder.file(name), error);
    if (error) std::filesystem::copy_file(built, folder.file(name));
}

// Sets an environment variable (or removes it, given nullptr) for the scope's life.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value)
        : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Runs skora-radio for seconds against a demo broadcaster of its own, its log among the lines, with
// the given environment variables (a null value removes one).
ClientRun runWithVariables(const std::vector<std::pair<const char*, const char*>>& variables,
                           const std::string& seconds) {
    testsupport::TempFolder folder;
    demo::DemoServer server(demo::DemoConfig{});
    if (!server.start(0)) return {};
    std::vector<std::unique_ptr<ScopedVariable>> set;
    for (const auto& [name, value] : variables)
        set.push_back(std::make_unique<ScopedVariable>(name, value));
    ClientRun run = runClient({"--host", server.baseUrl(), "--audio-out", "null", "--duration", seconds,
                               "--app-dir", folder.file("app")},
                              {}, SKORA_RADIO, true);
    set.clear();
    server.stop();
    return run;
}

// An X display name that no server holds (no lock file, no socket).
std::string unusedDisplay() {
    for (int number = 4000;; ++number)
        if (!std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") &&
            !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)))
            return ":" + std::to_string(number);
}

} // namespace

// The review screens are skora-radio-review's: the listener's program refuses their options
// before it starts anything.
TEST(ClientEndToEndTest, TheListenersProgramRefusesTheReviewScreens) {
    for (const std::vector<std::string>& options : {std::vector<std::string>{"--toolbar-tab", "0"},
                                                    {"--speak-up-screen", "form"},
                                                    {"--podcast-screen", "14"}}) {
        SCOPED_TRACE(options.front());
        ClientRun run = runClient(options);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.lines.empty());
    }
}

namespace {

// Options written in backticks in the README between two markers, as "--name".
std::vector<std::string> readmeOptions(const std::string& from, const std::string& to) {
    const std::string readme = platform::readFile(SKORA_SOURCE_DIR "/README.md").value_or(std::string());
    std::string flat;
    for (char c : readme)
        flat += c == '\n' ? ' ' : c;
    const size_t start = flat.find(from);
    const size_t end = start == std::string::npos ? start : flat.find(to, start);
    std::vector<std::string> options;
    if (end == std::string::npos) return options;
    const std::string text = flat.substr(start, end - start);
    for (size_t at = text.find("`--"); at != std::string::npos; at = text.find("`--", at + 1)) {
        size_t stop = at + 3;
        while (stop < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[stop])) || text[stop] == '-'))
            ++stop;
        options.push_back(text.substr(at + 1, stop - at - 1));
    }
    return options;
}

} // namespace

// A newcomer copies options from the README: each must be one that the program it is written
// under takes.
TEST(ClientEndToEndTest, TheReadmeNamesEachOptionUnderTheProgramThatTakesIt) {
    struct Program {
        std::string from, to, command;
    };
    for (const Program& program :
         {Program{"`scripts/demo`'s own options:", "to the client.", SKORA_SOURCE_DIR "/scripts/demo"},
          Program{"`skora-radio` takes", "lists them.", SKORA_RADIO}}) {
        SCOPED_TRACE(program.from);
        const std::vector<std::string> options = readmeOptions(program.from, program.to);
        ASSERT_FALSE(options.empty());
        std::string usage;
        for (const std::string& line : runClient({"--help"}, {}, program.command, true).lines)
            usage += line + "\n";
        for (const std::string& option : options) {
            bool named = false;
            for (size_t at = usage.find(option); at != std::string::npos && !named;
                 at = usage.find(option, at + 1)) {
                const char next = at + option.size() < usage.size() ? usage[at + option.size()] : ' ';
                named = !std::isalnum(static_cast<unsigned char>(next)) && next != '-';
            }
            EXPECT_TRUE(named) << option;
        }
    }
    // The demo's own form for keeping the sound is not the client's.
    const std::vector<std::string> demoOnly = readmeOptions("`scripts/demo`'s own options:", "; it hands");
    ASSERT_FALSE(demoOnly.empty());
    EXPECT_EQ(runClient({demoOnly.front(), "x.wav"}, {}, SKORA_RADIO).exitCode, 2);
}

TEST(ClientEndToEndTest, ListeningWithoutAWindowLoadsNoToolkitNoWebEngineNoCaptureDevices) {
    testsupport::TempFolder folder;
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    std::string libraries;
    ClientRun run = runClient({"--headless", "--host", server.baseUrl(), "--audio-out", "null", "--duration",
                               "4", "--app-dir", folder.file("app")},
                              [&](const std::string& line, pid_t client) {
                                  if (line.starts_with("stream: Playing"))
                                      libraries = testsupport::mappedLibraries(client);
                              });
    server.stop();
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_FALSE(libraries.empty()) << "the client never played";
    EXPECT_NE(libraries.find("libavformat"), std::string::npos) << libraries; // the reading works
    for (const char* unwanted : {"libgtk-4", "libavdevice", "libSDL2"})
        EXPECT_EQ(libraries.find(unwanted), std::string::npos) << unwanted << " is mapped:\n" << libraries;
    EXPECT_EQ(testsupport::webEngineLibraries(libraries), "");
}

// Without the codec module beside the programs the client says why once, plays nothing, and runs on.
TEST(ClientEndToEndTest, WithoutTheCodecModuleTheClientSaysWhyAndRunsWithoutSound) {
    testsupport::TempFolder folder;
    const std::filesystem::path built = std::filesystem::path(SKORA_RADIO).parent_path();
    for (const char* name : {"skora-radio", "skora-radio-headless"})
        placeBeside(built / name, folder);
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    std::string libraries;
    ClientRun run = runClient(
        {"--headless", "--host", server.baseUrl(), "--audio-out", "null", "--duration", "3", "--app-dir",
         folder.file("app")},
        [&](const std::string& line, pid_t client) {
            if (line.starts_with("stream: Stopping")) libraries = testsupport::mappedLibraries(client);
        },
        folder.file("skora-radio"), true);
    server.stop();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.count("Media codecs: cannot load " + folder.file("libskora-media.so")), 1u);
    EXPECT_EQ(run.count("stream: Playing"), 0u);
    ASSERT_FALSE(libraries.empty()) << "the stream did not stop";
    EXPECT_EQ(libraries.find("libavcodec"), std::string::npos) << libraries;
}

// skora-radio starts the window program when a display is present; where that program is missing
// the run goes on without a window.
TEST(ClientEndToEndTest, WithoutTheWindowProgramARunWithADisplayPlaysHeadless) {
    testsupport::TempFolder folder;
    const std::filesystem::path built = std::filesystem::path(SKORA_RADIO).parent_path();
    for (const char* name : {"skora-radio", "skora-radio-headless", "libskora-media.so"})
        placeBeside(built / name, folder);
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));
    ClientRun run;
    {
        ScopedVariable display("DISPLAY", ":99");
        run = runClient({"--host", server.baseUrl(), "--audio-out", "null", "--duration", "3", "--app-dir",
                         folder.file("app")},
                        {}, folder.file("skora-radio"));
    }
    server.stop();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.count("stream: Playing"), 1u);
}

// The window program, given a display where no server answers, tries it a few times a moment apart,
// says that it runs without a window, and plays as the headless client does.
TEST(ClientEndToEndTest, AWindowRunWhoseDisplayNeverOpensSaysSoAndPlaysWithoutAWindow) {
    const std::string name = unusedDisplay();
    ClientRun run = runWithVariables(
        {{"DISPLAY", name.c_str()}, {"WAYLAND_DISPLAY", nullptr}, {"GDK_BACKEND", "x11"}}, "3");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.count("window: the display did not open (attempt 3 of 4)"), 1u);
    EXPECT_EQ(run.count("window: the display " + name + " did not open; the client runs without a window"),
              1u);
    EXPECT_EQ(run.count("stream: Playing"), 1u);
    EXPECT_EQ(run.count("skora-radio: stopped"), 1u);
}

// The window sets the environment GTK reads before any thread starts: writing a variable moves the
// list another thread may be reading (the codecs' libraries read it as they load). Only taking away
// the last entry, which moves nothing else, may come beside GTK's own threads.
TEST(ClientEndToEndTest, TheWindowSetsItsEnvironmentBeforeAnyThreadStarts) {
    testsupport::PrivateDisplay display;
    if (!display.ok()) GTEST_SKIP() << display.error();
    testsupport::PrivateSessionBus bus;
    if (!bus.ok()) GTEST_SKIP() << bus.error();
    // A sanitizer's runtime otherwise insists on coming first.
    const char* kept = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer =
        (kept ? std::string(kept) + ":" : "") + "verify_asan_link_order=0:detect_leaks=0";
    ClientRun run =
        runWithVariables({{"LD_PRELOAD", ENVIRONMENT_WRITES}, {"ASAN_OPTIONS", sanitizer.c_str()}}, "2");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.count("environment: setenv GSK_RENDERER beside 0 other threads"), 1u);
    for (const std::string& line : run.lines) {
        if (line.starts_with("environment: setenv") || line.starts_with("environment: putenv")) {
            EXPECT_TRUE(line.ends_with("beside 0 other threads")) << line;
        } else if (line.starts_with("environment: unsetenv") && !line.ends_with("beside 0 other threads")) {
            EXPECT_TRUE(line.ends_with("the last entry") || line.ends_with("absent")) << line;
        }
    }
}

// A hostile stream peer on loopback: the listener's "stream:" line says why nothing plays.
TEST(ClientEndToEndTest, AStreamThatRedirectsForEverOrIsNotAudioSaysSo) {
    testsupport::TestServer server;
    const std::string catalogue = R"(<?xml version="1.0" encoding="utf-8"?><Stations>)"
                                  R"(<Station Id="1" Name="Hostile"><Distributions><Distribution><Url>)" +
                                  server.url("/live/1.aac") +
                                  R"(</Url><Format Codec="AAC" Bitrate="64"/></Distribution></Distributions>)"
                                  R"(</Station></Stations>)";
    server.route("/services/MetaContent.asmx/Stations", {.body = catalogue, .contentType = "text/xml"});
    std::string noise(64 * 1024, '\0');
    std::uint32_t seed = 7;
    for (auto& byte : noise) {
        seed = seed * 1664525u + 1013904223u;
        byte = char(seed >> 24);
    }
    const struct {
        testsupport::TestRoute stream;
        const char* line;
    } cases[] = {
        {{.redirectTo = server.url("/live/1.aac")}, "stream: Stopping (7): too many redirects"},
        {{.body = noise, .contentType = "audio/aacp", .repeatUpTo = 4 << 20},
         "stream: Stopping (7): the stream is not audio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testsupport::TempFolder folder;
        server.route("/live/1.aac", c.stream);
        ClientRun run = runClient({"--headless", "--host", server.url("/"), "--audio-out", "null",
                                   "--duration", "20", "--app-dir", folder.file("app")},
                                  [](const std::string& line, pid_t client) {
                                      if (line.starts_with("stream: Initialised")) kill(client, SIGINT);
                                  });
        std::string transcript;
        for (const auto& line : run.lines)
            transcript += line + "\n";
        EXPECT_EQ(run.count(c.line), 1u) << transcript;
    }
}

TEST(ClientEndToEndTest, PlaysTheFirstChannelAndFollowsItsTracks) {
    char folder[] = "/tmp/skora-e2e.XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string appDir = folder;
    const std::string wav = appDir + "/out.wav";

    demo::DemoConfig config;
    config.minutesPerElement = 0.1;
    demo::DemoServer server(config);
    ASSERT_TRUE(server.start(0));

    // The poller asks again 30 s after an answer at the earliest, so two track changes need a bit
    // more than that, plus a start-up that a loaded machine stretches to several seconds (45 s left
    // room for only one track change on a machine loaded by parallel suites).
    ClientRun run = runClient({"--headless", "--host", server.baseUrl(), "--audio-out", wav, "--duration",
                               "70", "--app-dir", appDir});
    std::vector<demo::RecordedRequest> requests = server.requests();
    server.stop();

    std::string transcript;
    for (const auto& line : run.lines)
        transcript += line + "\n";
    SCOPED_TRACE(transcript);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.count("channels:"), 1u);
    EXPECT_EQ(run.count("selected: Skora Radio"), 1u);
    EXPECT_GE(run.count("stream: Playing (5)"), 1u);
    EXPECT_GE(run.count("now playing "), 2u);
    // The demo's songs all have music ids, and the demo serves every source for each.
    bool song = false;
    for (const auto& line : run.lines)
        song = song || (line.starts_with("now playing ") && line.find("  Music  ") != std::string::npos);
    if (song) {
        EXPECT_GE(run.count("artist  "), 1u);
    }
    for (const auto& line : run.lines) {
        if (line.rfind("artist  ", 0) == 0) {
            EXPECT_TRUE(line.ends_with(": biography, video, posts, images")) << line;
        }
    }
    EXPECT_GE(run.count("timeline of Skora Radio:"), 1u);
    EXPECT_EQ(run.lines.empty() ? "" : run.lines.back(), "skora-radio: stopped");

    size_t samples = 0;
    double level = wavLevel(wav, &samples);
    EXPECT_GT(samples, 44100u * 2 * 10) << "at least ten seconds of stereo audio";
    EXPECT_GT(level, 300.0) << "the audio is not silence";

    EXPECT_TRUE(anyRequest(requests, [](const demo::RecordedRequest& r) {
        return r.path == "/services/MetaContent.asmx/Stations" &&
               param(r, "apiKey") == "demo-catalogue-key" && param(r, "detailLevel") == "Extended";
    }));
    EXPECT_TRUE(anyRequest(requests, [](const demo::RecordedRequest& r) {
        return r.path == "/services/MetaContent.ashx" && param(r, "method") == "OnairInformation" &&
               param(r, "stationId") == "14" && param(r, "detailLevel") == "Extended" &&
               param(r, "imageWidth") == "640" && param(r, "items") == "10";
    }));
    EXPECT_TRUE(anyRequest(requests, [](const demo::RecordedRequest& r) {
        const std::string suffix = "-Skora Radio";
        return r.path.rfind("/live/", 0) == 0 && r.query == "GqiWvlu&iOS" &&
               r.userAgent.rfind("GqiWvlu/iOS-", 0) == 0 && r.userAgent.size() > suffix.size() &&
               r.userAgent.compare(r.userAgent.size() - suffix.size(), suffix.size(), suffix) == 0;
    }));
}

// A broadcaster that moved: the second run, on the first one's app folder and its cached channel
// list, ends up playing the stream the moved broadcaster's catalogue names, not the cached address.
TEST(ClientEndToEndTest, AStreamAddressTheFreshCatalogueChangedIsPlayedThere) {
    testsupport::TempFolder folder;
    auto playUntilItSounds = [&](const std::string& host) {
        return runClient({"--headless", "--host", host, "--audio-out", "null", "--duration", "20",
                          "--app-dir", folder.path()},
                         [](const std::string& line, pid_t client) {
                             if (line == "stream: Playing (5)") kill(client, SIGINT);
                         });
    };
    auto streamRequests = [](const demo::DemoServer& server) {
        size_t found = 0;
        for (const auto& request : server.requests())
            found += request.path.starts_with("/live/");
        return found;
    };
    demo::DemoServer first(demo::DemoConfig{});
    ASSERT_TRUE(first.start(0));
    const ClientRun before = playUntilItSounds(first.baseUrl());
    first.stop();
    ASSERT_EQ(before.count("stream: Playing (5)"), 1u) << transcriptOf({&before});

    demo::DemoServer moved(demo::DemoConfig{});
    ASSERT_TRUE(moved.start(0));
    const ClientRun after = playUntilItSounds(moved.baseUrl());
    moved.stop();
    SCOPED_TRACE(transcriptOf({&after}));
    EXPECT_EQ(after.count("stream: Playing (5)"), 1u);
    EXPECT_GE(streamRequests(moved), 1u);
    // The cached list was the one shown: it named the first broadcaster's stream.
    EXPECT_EQ(after.count("  14  Skora Radio  " + first.baseUrl()), 1u);
}

// A contribution sent from a file reaches the FTP server that the broadcaster's settings document
// names, with its side file; a login that the server refuses ends in the error's text and leaves the
// contribution's folder, which the next run removes as it starts.
TEST(ClientEndToEndTest, SendsASpeakUpContributionWhereTheSettingsSay) {
    testsupport::FtpTestServer ftp;
    ASSERT_TRUE(ftp.running()) << ftp.log();
    testsupport::TempFolder folder;
    const std::string photo = folder.file("photo.jpg");
    std::string bytes(200 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 % 256);
    ASSERT_TRUE(platform::writeFileAtomically(photo, bytes));

    const struct {
        std::string password;
        int exitCode;
        std::string lastLine;
    } cases[] = {{"wrong", 1, "speak-up: error: Not logged in."},
                 {"test-password", 0, "speak-up: completed"}};
    auto contributionFolders = [&] {
        size_t found = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder.file("app/tmp"), error))
            found += entry.path().filename().string().starts_with("speakup-");
        return found;
    };
    for (const auto& c : cases) {
        ftp.clearUploads();
        demo::DemoConfig config;
        config.upload = {"127.0.0.1", ftp.port(), "listener", c.password};
        demo::DemoServer server(config);
        ASSERT_TRUE(server.start(0));
        ClientRun run = runClient({"--host", server.baseUrl(), "--app-dir", folder.file("app"), "--speak-up",
                                   photo, "--channel", "Skora Pop", "--name", "Kari", "--phone", "555",
                                   "--description", "Hilsen"});
        server.stop();
        std::string transcript;
        for (const auto& line : run.lines)
            transcript += line + "\n";
        SCOPED_TRACE(transcript);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.count("speak-up: started"), 1u);
        EXPECT_EQ(run.lines.empty() ? "" : run.lines.back(), c.lastLine);
        EXPECT_TRUE(platform::fileExists(photo)) << "the listener's own file stays";
        EXPECT_EQ(contributionFolders(), c.exitCode != 0 ? 1u : 0u);
        const auto files = ftp.files("listener");
        if (c.exitCode != 0) {
            EXPECT_TRUE(files.empty());
            continue;
        }
        EXPECT_EQ(run.count("speak-up: progress 100%"), 1u);
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0].rfind("Skora%20Pop,", 0), 0u) << files[0];
        EXPECT_NE(files[0].find(",image,Kari,555,email,"), std::string::npos) << files[0];
        EXPECT_EQ(platform::readFile(ftp.home("listener") + "/" + files[0]), bytes);
        EXPECT_EQ(platform::readFile(ftp.home("listener") + "/" + files[1]), "{\"Description\":\"Hilsen\"}");
    }
}

// Without --channel a contribution goes to the channel the client plays first, never as "(null)";
// when the channel list cannot be had the run is refused, saying what to give.
TEST(ClientEndToEndTest, AContributionWithoutAChannelGoesToTheFirstChannelOrIsRefused) {
    testsupport::FtpTestServer ftp;
    ASSERT_TRUE(ftp.running()) << ftp.log();
    testsupport::TempFolder folder;
    ASSERT_TRUE(platform::writeFileAtomically(folder.file("photo.jpg"), "photo"));
    demo::DemoConfig config;
    config.upload = {"127.0.0.1", ftp.port(), "listener", "test-password"};
    demo::DemoServer demo(config);
    ASSERT_TRUE(demo.start(0));
    // A broadcaster whose catalogue fails: the client would ask again and again.
    testsupport::TestServer broken;
    broken.route("/services/MetaContent.asmx/Stations", {.status = 503});
    const struct {
        std::string host;
        int exitCode;
        std::string lastLine;
        std::string landedPrefix;
    } cases[] = {
        {demo.baseUrl(), 0, "speak-up: completed", "Skora%20Radio,"},
        {broken.url("/"), 1,
         "speak-up: error: no channel to send for: the channel list could not be fetched; give --channel "
         "NAME",
         ""},
    };
    for (const auto& c : cases) {
        ftp.clearUploads();
        ClientRun run =
            runClient({"--host", c.host, "--app-dir", folder.file("app-" + std::to_string(c.exitCode)),
                       "--speak-up", folder.file("photo.jpg"), "--name", "Kari"});
        SCOPED_TRACE(transcriptOf({&run}));
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.lines.empty() ? "" : run.lines.back(), c.lastLine);
        const auto files = ftp.files("listener");
        if (c.landedPrefix.empty()) {
            EXPECT_TRUE(files.empty());
            continue;
        }
        ASSERT_EQ(files.size(), 2u);
        for (const auto& name : files)
            EXPECT_TRUE(name.starts_with(c.landedPrefix)) << name;
    }
    demo.stop();
}

// Two runs on one app folder: a run that starts while another is still sending its contribution to a
// slow server leaves that contribution's folder alone, and both contributions land whole.
TEST(ClientEndToEndTest, ARunStartingWhileAnotherSendsLeavesItsContributionAlone) {
    // Four seconds for the first contribution's photo: the second run starts and ends meanwhile.
    constexpr size_t BytesPerSecond = 64 * 1024;
    testsupport::FtpTestServer ftp({.storeBytesPerSecond = BytesPerSecond});
    ASSERT_TRUE(ftp.running()) << ftp.log();
    testsupport::TempFolder folder;
    std::string bytes(4 * BytesPerSecond, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    ASSERT_TRUE(platform::writeFileAtomically(folder.file("first.jpg"), bytes));
    ASSERT_TRUE(platform::writeFileAtomically(folder.file("second.jpg"), "second photo"));
    demo::DemoConfig config;
    config.upload = {"127.0.0.1", ftp.port(), "listener", "test-password"};
    demo::DemoServer server(config);
    ASSERT_TRUE(server.start(0));
    auto send = [&](const std::string& photo, const std::string& name,
                    const std::function<void(const std::string&, pid_t)>& onLine) {
        return runClient({"--host", server.baseUrl(), "--app-dir", folder.file("app"), "--speak-up",
                          folder.file(photo), "--channel", "Skora Pop", "--name", name, "--description",
                          name},
                         onLine, SKORA_RADIO, true);
    };
    ClientRun second;
    ClientRun first = send("first.jpg", "First", [&](const std::string& line, pid_t) {
        if (line == "speak-up: started" && second.lines.empty()) second = send("second.jpg", "Second", {});
    });
    server.stop();
    SCOPED_TRACE(transcriptOf({&first, &second}));
    ASSERT_FALSE(second.lines.empty()) << "the second run never started";
    EXPECT_EQ(second.count("speak-up: completed"), 1u);
    EXPECT_EQ(second.count("Removed speakup-"), 0u);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.lines.empty() ? "" : first.lines.back(), "speak-up: completed");
    std::map<std::string, std::string> landed;
    for (const auto& name : ftp.files("listener")) {
        const auto at = name.find(",image,");
        ASSERT_NE(at, std::string::npos) << name;
        const std::string content =
            platform::readFile(ftp.home("listener") + "/" + name).value_or("<unreadable>");
        landed[name.substr(at + 7, name.find(',', at + 7) - at - 7) + name.substr(name.rfind('.'))] =
            content == bytes ? "<the first photo, whole>" : content.substr(0, 64);
    }
    EXPECT_EQ(landed, (std::map<std::string, std::string>{{"First.jpg", "<the first photo, whole>"},
                                                          {"First.json", "{\"Description\":\"First\"}"},
                                                          {"Second.jpg", "second photo"},
                                                          {"Second.json", "{\"Description\":\"Second\"}"}}));
}

// The same for an episode download: a run that starts while another waits on a slow episode server
// leaves the other's part file, and the download ends in place.
TEST(ClientEndToEndTest, ARunStartingWhileAnotherDownloadsLeavesItsPartFileAlone) {
    testsupport::TempFolder folder;
    testsupport::TestServer server;
    const std::string episode(5000, 'e');
    server.route("/ep.mp3", {.body = episode, .contentType = "audio/mpeg", .delay = 4});
    server.route("/services/MetaContent.ashx",
                 {.body = R"([{"Id": 1, "Name": "Prog", "Title": "Ep", "PodcastId": 1, "Path": ")" +
                          server.url("/ep.mp3") + R"(", "PublishedDate": "2026-12-14 09:00:00"}])",
                  .contentType = "application/json"});
    auto run = [&](const std::vector<std::string>& more,
                   const std::function<void(const std::string&, pid_t)>& onLine) {
        std::vector<std::string> options{
            "--host",      server.url("/"), "--audio-out", "null",       "--app-dir",
            folder.path(), "--podcasts",    "14",          "--duration", "20"};
        options.insert(options.end(), more.begin(), more.end());
        return runClient(options, onLine, SKORA_RADIO, true);
    };
    auto partFiles = [&] {
        size_t found = 0;
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(folder.file("Documents/podcasts"), error))
            found += entry.path().filename().string().ends_with(".part");
        return found;
    };
    ClientRun second;
    ClientRun first = run({"--download-episode", "1"}, [&](const std::string& line, pid_t) {
        if (!line.starts_with("downloading: ") || !second.lines.empty()) return;
        for (int i = 0; i < 200 && partFiles() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        second = run({}, {});
    });
    SCOPED_TRACE(transcriptOf({&first, &second}));
    ASSERT_FALSE(second.lines.empty()) << "the second run never started";
    EXPECT_EQ(second.count("recent episodes:"), 1u);
    EXPECT_EQ(second.count("Removed "), 0u);
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(platform::readFile(folder.file("Documents/podcasts/ep.mp3")), episode);
}

TEST(ClientEndToEndTest, ListsPlaysAndDownloadsAStationsEpisodes) {
    testsupport::TempFolder folder;
    const std::string appDir = folder.path();
    const std::string wav = appDir + "/episode.wav";
    demo::DemoServer server(demo::DemoConfig{});
    ASSERT_TRUE(server.start(0));

    ClientRun download = runClient({"--host", server.baseUrl(), "--audio-out", "null", "--app-dir", appDir,
                                    "--podcasts", "14", "--download-episode", "2"});
    // The episode just downloaded, which the broadcaster has encoded already; it is paced in real time,
    // so the duration ends the run.
    ClientRun play = runClient({"--host", server.baseUrl(), "--audio-out", wav, "--app-dir", appDir,
                                "--podcasts", "14", "--play-episode", "2", "--duration", "6"});
    ClientRun missing = runClient({"--host", server.baseUrl(), "--audio-out", "null", "--app-dir", appDir,
                                   "--podcasts", "14", "--play-episode", "99"});
    server.stop();

    std::string transcript;
    for (const auto* run : {&download, &play, &missing})
        for (const auto& line : run->lines)
            transcript += line + "\n";
    SCOPED_TRACE(transcript);
    EXPECT_EQ(download.exitCode, 0);
    EXPECT_EQ(download.count("podcast programmes of station 14:"), 1u);
    EXPECT_EQ(download.count("recent episodes:"), 1u);
    EXPECT_EQ(download.count("  20  "), 1u);
    ASSERT_EQ(download.count("downloaded to " + appDir), 1u);
    std::string path;
    for (const auto& line : download.lines)
        if (line.rfind("downloaded to ", 0) == 0) path = line.substr(14);
    EXPECT_GT(platform::readFile(path).value_or("").size(), 1000000u) << "90 s at 128 kbit/s";
    EXPECT_TRUE(platform::readFile(appDir + "/Documents/poddownloads.plist").has_value());

    EXPECT_EQ(play.exitCode, 0);
    EXPECT_EQ(play.count("playing: "), 1u);
    size_t samples = 0;
    EXPECT_GT(wavLevel(wav, &samples), 300.0);
    EXPECT_GT(samples, 44100u * 2 * 1) << "at least a second of the episode";

    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.count("no episode 99"), 1u);
}

// A hostile podcast service on loopback: episode addresses that name local files or other protocols
// end the play as a failure at once, and a download that hangs until --duration fails the run.
TEST(ClientEndToEndTest, HostileEpisodeAddressesFailAndAnUnfinishedDownloadFailsTheRun) {
    testsupport::TempFolder folder;
    testsupport::TestServer server;
    server.route("/hang.mp3", {.hang = true});
    // One answer serves the index and the recent episodes alike: each reader takes its own keys.
    auto answerWith = [&](const std::string& path) {
        server.route("/services/MetaContent.ashx",
                     {.body = R"([{"Id": 1, "Name": "Prog", "Title": "Ep", "PodcastId": 1, "Path": ")" +
                              path + R"(", "PublishedDate": "2026-12-14 09:00:00"}])",
                      .contentType = "application/json"});
    };
    for (const char* address :
         {"file:///etc/passwd", "/etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/a.mp3"}) {
        answerWith(address);
        ClientRun run =
            runClient({"--host", server.url("/"), "--audio-out", "null", "--app-dir", folder.path(),
                       "--podcasts", "14", "--play-episode", "1", "--duration", "30"});
        std::string transcript;
        for (const auto& line : run.lines)
            transcript += line + "\n";
        EXPECT_EQ(run.exitCode, 1) << address << "\n" << transcript;
        EXPECT_EQ(run.count("episode failed: refused address"), 1u) << address << "\n" << transcript;
        EXPECT_EQ(run.count("episode: "), 0u) << "no progress lines until the duration\n" << transcript;
    }

    answerWith(server.url("/hang.mp3"));
    ClientRun run = runClient({"--host", server.url("/"), "--audio-out", "null", "--app-dir", folder.path(),
                               "--podcasts", "14", "--download-episode", "1", "--duration", "3"});
    std::string transcript;
    for (const auto& line : run.lines)
        transcript += line + "\n";
    EXPECT_NE(run.exitCode, 0) << transcript;
    EXPECT_EQ(run.count("download did not finish"), 1u) << transcript;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        EXPECT_FALSE(entry.path().string().ends_with(".part")) << entry.path();
}

// A login in an episode address is used for the transfer and nowhere else: the client's own lines
// show the address as the log does, and the downloads list keeps it without the password.
TEST(ClientEndToEndTest, AnEpisodeAddressesPasswordIsNeitherPrintedNorStored) {
    testsupport::TempFolder folder;
    testsupport::TestServer server;
    server.route("/ep.mp3", {.body = std::string(5000, 'a'), .contentType = "audio/mpeg"});
    const std::string address =
        "http://listener:SECRET@127.0.0.1:" + std::to_string(server.port()) + "/ep.mp3";
    server.route("/services/MetaContent.ashx",
                 {.body = R"([{"Id": 1, "Name": "Prog", "Title": "Ep", "PodcastId": 1, "Path": ")" + address +
                          R"(", "PublishedDate": "2026-12-14 09:00:00"}])",
                  .contentType = "application/json"});
    std::string transcript;
    for (const char* option : {"--download-episode", "--play-episode"}) {
        ClientRun run = runClient({"--host", server.url("/"), "--audio-out", "null", "--app-dir",
                                   folder.path(), "--podcasts", "14", option, "1", "--duration", "5"});
        for (const auto& line : run.lines)
            transcript += line + "\n";
    }
    SCOPED_TRACE(transcript);
    EXPECT_EQ(transcript.find("SECRET"), std::string::npos);
    EXPECT_NE(transcript.find("downloading: Ep  " + server.url("/ep.mp3")), std::string::npos);
    EXPECT_NE(transcript.find("playing: Ep  " + server.url("/ep.mp3")), std::string::npos);
    const std::string list = platform::readFile(folder.path() + "/Documents/poddownloads.plist").value_or("");
    EXPECT_EQ(list.find("SECRET"), std::string::npos) << list;
    EXPECT_NE(list.find("<string>http://listener@127.0.0.1:"), std::string::npos) << list;
}
