/*
 * Checks a key/value store kept in a JSON file. Values set in memory reach the file through
 * synchronize, a new instance at the same path reads them back, and the file is readable only by
 * its owner. Missing, empty, blank or unparsable files load as empty, log why (except a missing
 * file) and can still be overwritten; a corrupt file's bytes are kept under the path plus
 * ".corrupt". The shared standard instance lives at Config/defaults.json under the Folders root
 * and is rebuilt after resetStandard.
 */
#include "platform/UserDefaults.hpp"

#include "ScratchFolder.hpp"
#include "platform/Folders.hpp"
#include "platform/Log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace platform;

TEST(UserDefaults, ValuesSurviveSynchronizeInAPrivateFile) {
    ScratchFolder scratch;
    const auto path = scratch / "Config/defaults.json";
    {
        // Scoped so this instance is gone before the file is inspected and reopened, so the second
        // instance can only see what synchronize wrote.
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.string("contactName"));
        EXPECT_FALSE(defaults.boolean("leadmill_installed"));
        defaults.setString("contactName", "Åse Nordmann");
        defaults.setString("contactPhone", "12345678");
        defaults.setBool("leadmill_installed", true);
        // contactPhone is set and then removed, so it must be absent after reloading; removing a
        // key that was never set must be harmless.
        defaults.remove("contactPhone");
        defaults.remove("never set");
        EXPECT_EQ(defaults.string("contactName"), "Åse Nordmann");
        ASSERT_TRUE(defaults.synchronize());
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits; 0600 means read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    UserDefaults again(path);
    EXPECT_EQ(again.string("contactName"), "Åse Nordmann");
    EXPECT_FALSE(again.string("contactPhone"));
    EXPECT_TRUE(again.boolean("leadmill_installed"));
    EXPECT_FALSE(again.string("leadmill_installed")); // a flag is not a text
}

// One row per kind of unreadable file; the name becomes the test's suffix through the generator on
// the instantiation.
struct BadFileCase {
    const char* name;
    const char* content; // nullptr: no file
    const char* logged;  // nullptr: nothing logged
};

class UserDefaultsBadFile : public ::testing::TestWithParam<BadFileCase> {};

// Beyond reading as empty, a set and synchronize must replace the bad file and read back from a
// new instance.
TEST_P(UserDefaultsBadFile, ReadsAsEmptyAndKeepsWorking) {
    const auto& c = GetParam();
    ScratchFolder scratch;
    const auto path = scratch / "defaults.json";
    if (c.content) {
        ASSERT_TRUE(writeFileAtomically(path, c.content));
    }
    LogCapture capture;
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.string("contactName"));
    if (c.logged) {
        EXPECT_TRUE(capture.contains(c.logged)) << capture.text();
    } else {
        // A missing file is an ordinary first start, so nothing at all may be logged.
        EXPECT_EQ(capture.text(), "");
    }
    defaults.setString("contactName", "Kari");
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(path).string("contactName"), "Kari");
}

INSTANTIATE_TEST_SUITE_P(Table, UserDefaultsBadFile,
                         ::testing::Values(BadFileCase{"missing", nullptr, nullptr},
                                           BadFileCase{"empty", "", "is empty; starting empty"},
                                           BadFileCase{"blank", " \n", "is empty; starting empty"},
                                           BadFileCase{"truncated", "{\"contactName\":\"Ka", "is corrupt"},
                                           BadFileCase{"notAnObject", "[1,2]", "is corrupt"},
                                           BadFileCase{"binary", "\x01\xff\xfe", "is corrupt"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(UserDefaults, ACorruptFileIsKeptAside) {
    ScratchFolder scratch;
    const auto path = scratch / "defaults.json";
    ASSERT_TRUE(writeFileAtomically(path, "{broken"));
    LogCapture capture;
    UserDefaults defaults(path);
    // The corrupt bytes survive unchanged beside the original path, and the log names where they
    // went.
    EXPECT_EQ(readFile(path + ".corrupt"), "{broken");
    EXPECT_TRUE(capture.contains("kept as " + path + ".corrupt"));
}

TEST(UserDefaults, StandardLivesInTheConfigFolder) {
    ScratchFolder scratch;
    // resetStandard follows setRoot so the next standard() is built under the scratch root.
    Folders::setRoot(scratch.path);
    UserDefaults::resetStandard();
    UserDefaults::standard().setBool("leadmill_installed", true);
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_TRUE(fileExists(scratch / "Config/defaults.json"));
    // A second reset forces a fresh instance, which can only know the flag by reading the file.
    UserDefaults::resetStandard();
    EXPECT_TRUE(UserDefaults::standard().boolean("leadmill_installed"));
    // An empty root and another reset keep later tests away from this scratch folder.
    Folders::setRoot("");
    UserDefaults::resetStandard();
}
