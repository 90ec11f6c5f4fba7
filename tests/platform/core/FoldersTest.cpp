/*
 * Checks where platform Folders puts documents, caches, temporary files and config. The sources
 * tested are the XDG variables, fallbacks under HOME, the AppDir setting, and an explicit root,
 * which wins over both. It also checks the file helpers: joinPath, writeFileAtomically, readFile,
 * removeFile and ensureFolder. stat-based helpers read folder kind and permission bits, and each
 * test works inside its own scratch folder.
 */
#include "platform/Folders.hpp"

#include "ScratchFolder.hpp"
#include "platform/Log.hpp"
#include "platform/Settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

namespace {

// Returns only the permission bits, or 0 when stat fails, so a missing path never matches an
// expected mode.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Points HOME and the XDG variables into a scratch folder and puts no root in force.
class FoldersXdg : public ::testing::Test {
protected:
    // Clears the app-dir variable, the root and the AppDir setting so that only the XDG variables
    // decide. TearDown clears the root again and reloads the shared settings after the changes
    // made here.
    void SetUp() override {
        setenv("HOME", (scratch / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (scratch / "run").c_str(), 1);
        unsetenv("SKORA_APP_DIR");
        Folders::setRoot("");
        Settings::shared().set(setting::AppDir, "");
    }
    void TearDown() override {
        Folders::setRoot("");
        Settings::shared().reload();
    }
    ScratchFolder scratch;
};

} // namespace

// Every folder, and the data/skora parent of Documents, must exist with mode 0700. Asking for a
// folder is expected to create it.
TEST_F(FoldersXdg, FoldersLieUnderTheXdgBasesAndArePrivate) {
    EXPECT_EQ(Folders::documents(), scratch / "data/skora/Documents");
    EXPECT_EQ(Folders::caches(), scratch / "cache/skora");
    EXPECT_EQ(Folders::temporary(), scratch / "run/skora");
    EXPECT_EQ(Folders::config(), scratch / "config/skora");
    for (const auto& folder : {Folders::documents(), Folders::caches(), Folders::temporary(),
                               Folders::config(), scratch / "data/skora"}) {
        EXPECT_TRUE(isFolder(folder)) << folder;
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
}

// A relative XDG value is treated like a missing one. Without a runtime dir, temporary moves to a
// tmp folder inside the caches folder.
TEST_F(FoldersXdg, MissingOrRelativeXdgVariablesFallBackToHomeAndCaches) {
    unsetenv("XDG_DATA_HOME");
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Folders::documents(), scratch / "home/.local/share/skora/Documents");
    EXPECT_EQ(Folders::caches(), scratch / "home/.cache/skora");
    EXPECT_EQ(Folders::temporary(), scratch / "home/.cache/skora/tmp");
    EXPECT_EQ(Folders::config(), scratch / "home/.config/skora");
}

// Under a root or app dir, the folders are named Documents, Caches, tmp and Config. Clearing both
// returns to the XDG locations.
TEST_F(FoldersXdg, ARootOrTheAppDirSettingPutsEveryFolderUnderIt) {
    Settings::shared().set(setting::AppDir, scratch / "appdir");
    EXPECT_EQ(Folders::documents(), scratch / "appdir/Documents");
    EXPECT_EQ(Folders::config(), scratch / "appdir/Config");

    Folders::setRoot(scratch / "root"); // an explicit root wins over the setting
    EXPECT_EQ(Folders::documents(), scratch / "root/Documents");
    EXPECT_EQ(Folders::caches(), scratch / "root/Caches");
    EXPECT_EQ(Folders::temporary(), scratch / "root/tmp");
    EXPECT_EQ(Folders::config(), scratch / "root/Config");
    EXPECT_EQ(modeOf(scratch / "root/tmp"), 0700u);

    Folders::setRoot("");
    Settings::shared().set(setting::AppDir, "");
    EXPECT_EQ(Folders::documents(), scratch / "data/skora/Documents");
}

TEST(Folders, ResourcesDefaultToTheProgramsResourcesFolderAndCanBeSet) {
    // Installed beside the program, or the build tree's when run from the build folder.
    const std::string resources = Folders::resources();
    EXPECT_TRUE(resources.ends_with("/resources")) << resources;
    // Setting an empty path afterwards puts the default back for later tests.
    Folders::setResources("/somewhere/else");
    EXPECT_EQ(Folders::resources(), "/somewhere/else");
    Folders::setResources("");
}

// Exactly one separator ends up between the parts, and an empty part adds nothing.
TEST(Folders, JoinPath) {
    EXPECT_EQ(joinPath("/a", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a/", "b"), "/a/b");
    EXPECT_EQ(joinPath("/a", "/b"), "/a/b");
    EXPECT_EQ(joinPath("/", "b"), "/b");
    EXPECT_EQ(joinPath("", "b"), "b");
    EXPECT_EQ(joinPath("/a", ""), "/a");
}

// The content holds a NUL byte, so the full 12 bytes must survive. New files default to 0600, and
// an explicit mode is applied when replacing. A single folder entry shows no temporary file was
// left behind.
TEST(Folders, WriteFileAtomicallyReplacesWholeFilesWithPrivateMode) {
    ScratchFolder scratch;
    const auto path = scratch / "data.bin";
    const std::string bytes("first\0second", 12);
    ASSERT_TRUE(writeFileAtomically(path, bytes));
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(modeOf(path), 0600u);
    ASSERT_TRUE(writeFileAtomically(path, "new", 0644));
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(modeOf(path), 0644u);
    // Nothing but the file itself is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch.path))
        ++entries;
    EXPECT_EQ(entries, 1u);

    EXPECT_TRUE(fileExists(path));
    EXPECT_TRUE(removeFile(path));
    EXPECT_FALSE(fileExists(path));
    // Removing and reading a file that is gone both report failure.
    EXPECT_FALSE(removeFile(path));
    EXPECT_FALSE(readFile(path));
}

// A missing parent folder makes the write fail, with the path named in the log.
TEST(Folders, FailedWritesAreLoggedAndLeaveTheOldContent) {
    ScratchFolder scratch;
    LogCapture capture;
    EXPECT_FALSE(writeFileAtomically(scratch / "missing/x", "data"));
    EXPECT_TRUE(capture.contains("Could not write " + (scratch / "missing/x")));

    // A folder where the file should go cannot be replaced by a file: it stays, and no temporary
    // file is left beside it.
    ASSERT_TRUE(ensureFolder(scratch / "taken/inner"));
    EXPECT_FALSE(writeFileAtomically(scratch / "taken", "data"));
    EXPECT_TRUE(isFolder(scratch / "taken/inner"));
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(scratch.path))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

// Each missing parent is made with mode 0700. A file in the way, whether at the path itself or as
// a parent, fails, and each failure is logged once.
TEST(Folders, EnsureFolderMakesMissingParentsAndRefusesAFileInTheWay) {
    ScratchFolder scratch;
    EXPECT_TRUE(ensureFolder(scratch / "a/b/c"));
    EXPECT_EQ(modeOf(scratch / "a"), 0700u);
    EXPECT_EQ(modeOf(scratch / "a/b/c"), 0700u);
    ASSERT_TRUE(writeFileAtomically(scratch / "file", "x"));
    LogCapture capture;
    EXPECT_FALSE(ensureFolder(scratch / "file"));
    EXPECT_FALSE(ensureFolder(scratch / "file/sub"));
    EXPECT_EQ(capture.count("Could not create folder"), 2u);
}
