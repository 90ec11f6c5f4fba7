// Local names of episode files: a remote address never chooses a folder.

#include "podcasts/PodcastFileNames.hpp"

#include "TempFolder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace {

// Each case is an address and the name expected back: only the last path segment is kept, and
// query and fragment are dropped. Percent escapes are decoded before slashes, backslashes, NUL and
// non-ASCII bytes become underscores. A leading dot is stripped, and "episode" stands in when
// nothing usable is left. For example "Sp%C3%A6ll%20ep.mp3" decodes to two non-ASCII bytes and a
// space, giving "Sp__ll_ep.mp3". A trailing slash falls back to the segment before it, "files".
TEST(PodcastFileNamesTest, HostileAddressesGiveNamesInsideTheFolder) {
    struct Case {
        const char* address;
        const char* name;
    };
    for (auto [address, name] : std::initializer_list<Case>{
             {"http://h/files/ep1.mp3", "ep1.mp3"},
             {"http://h/files/ep1.mp3?token=x#f", "ep1.mp3"},
             {"http://h/files/..", "episode"},
             {"http://h/files/.", "episode"},
             {"http://h/files/", "files"},
             {"http://h/a/..%2F..%2Fetc%2Fpasswd", "_.._etc_passwd"},
             {"http://h/a/%2e%2e", "episode"},
             {"http://h/a/.hidden.mp3", "hidden.mp3"},
             {"http://h/a/x%00y.mp3", "x_y.mp3"},
             {"http://h/a/Sp%C3%A6ll%20ep.mp3", "Sp__ll_ep.mp3"},
             {"http://h/a/b%5Cc.mp3", "b_c.mp3"},
             {"", "episode"},
         })
        EXPECT_EQ(podcasts::episodeFileName(address), name) << address;
    // A 500-character segment must come back capped at 120 characters, extension included in the
    // count.
    EXPECT_LE(podcasts::episodeFileName("http://h/" + std::string(500, 'a') + ".mp3").size(), 120u);
}

TEST(PodcastFileNamesTest, TakenNamesGetANumberBeforeTheExtension) {
    // Only exact full paths count as taken; "/d/ep.mp3" and "/d/ep-2.mp3" are both occupied to
    // force a third try.
    std::set<std::string> taken{"/d/ep.mp3", "/d/ep-2.mp3", "/d/notes"};
    auto isTaken = [&](const std::string& path) { return taken.count(path) > 0; };
    // A free name is returned joined to the folder unchanged.
    EXPECT_EQ(podcasts::unusedPath("/d", "new.mp3", isTaken), "/d/new.mp3");
    // The counter starts at 2 and climbs past every taken one, going before ".mp3": ep-2 is taken,
    // so ep-3.
    EXPECT_EQ(podcasts::unusedPath("/d", "ep.mp3", isTaken), "/d/ep-3.mp3");
    // A name with no extension gets the counter at its end.
    EXPECT_EQ(podcasts::unusedPath("/d", "notes", isTaken), "/d/notes-2");
}

TEST(PodcastFileNamesTest, RelativePathsOfEarlierListsAndMovedAbsoluteOnesStillResolve) {
    testsupport::TempFolder documents;
    // An absolute path already inside the documents folder is returned as it is.
    EXPECT_EQ(podcasts::resolvedPath(documents.path() + "/podcasts/ep1.mp3", documents.path()),
              documents.path() + "/podcasts/ep1.mp3");
    EXPECT_EQ(podcasts::resolvedPath("podcasts/ep1.mp3", documents.path()),
              documents.path() + "/podcasts/ep1.mp3");
    // A relative path that climbs out of the folder resolves to the empty string, not to a path
    // outside.
    EXPECT_EQ(podcasts::resolvedPath("../../etc/passwd", documents.path()), "");
    // A list written before the app folder moved: the file is found under the current folder.
    std::filesystem::create_directories(documents.path() + "/podcasts");
    // The file is written first so that the stale absolute path has a counterpart on disk, matched
    // by its part from "podcasts/" on.
    std::ofstream(documents.path() + "/podcasts/old.mp3") << "x";
    EXPECT_EQ(podcasts::resolvedPath("/old/app/Documents/podcasts/old.mp3", documents.path()),
              documents.path() + "/podcasts/old.mp3");
}

} // namespace
