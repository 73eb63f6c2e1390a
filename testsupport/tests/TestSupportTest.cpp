/*
 * Tests the helpers for files, temporary folders, environment variables and test names. Most cases
 * open a scope, check the state inside it and check again after it closes, since giving the old
 * state back is what the scoped helpers are for.
 */
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{

using testsupport::ScopedEnv;
using testsupport::TempFolder;

const char* const kVariable = "TQ_TESTSUPPORT_PROBE";

// Keeps an unset variable apart from an empty one, which a plain string could not.
std::optional<std::string> env()
{
    const char* value = std::getenv(kVariable);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

TEST(TempFolderTest, IsRemovedWithEverythingInIt)
{
    // The path is copied out because the folder object is gone by the time of the last check.
    std::filesystem::path kept;
    {
        TempFolder folder("probe");
        kept = folder.path();
        folder.write("a/b/c.txt", "abc");
        folder.folder("empty/inner");
        EXPECT_EQ("abc", testsupport::read_file(folder.file("a/b/c.txt")));
        EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "empty" / "inner"));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TempFolderTest, TwoFoldersOfOneTestDoNotMeet)
{
    // Prefix and test name are the same for both, so the random ending alone tells them apart.
    TempFolder a;
    TempFolder b;
    EXPECT_NE(a.path(), b.path());
    // Suite and test name come to 43 characters, below the 60 at which TempFolder cuts them.
    EXPECT_NE(std::string::npos,
              a.path().filename().string().find("TempFolderTest_TwoFoldersOfOneTestDoNotMeet"));
}

TEST(TempFolderTest, TempRootIsTheDataRootForItsScope)
{
    // Gives the variable a known value, so the last check can tell restoring from removing.
    ScopedEnv before("TQ4400_ROOT", "/before");
    {
        testsupport::TempRoot root;
        EXPECT_EQ(root.path().string(), std::getenv("TQ4400_ROOT"));
    }
    EXPECT_STREQ("/before", std::getenv("TQ4400_ROOT"));
}

TEST(ScopedEnvTest, RestoresAValueAndAnAbsence)
{
    ::unsetenv(kVariable);
    {
        ScopedEnv set(kVariable, "one");
        EXPECT_EQ("one", env());
        {
            // The scopes nest, so each destructor puts back what its own constructor found: "one"
            // after the inner, no variable after the outer.
            ScopedEnv removed(kVariable, std::nullopt);
            EXPECT_EQ(std::nullopt, env());
        }
        EXPECT_EQ("one", env());
    }
    EXPECT_EQ(std::nullopt, env());
}

TEST(FilesTest, ReadsAndWritesBytesUnchanged)
{
    TempFolder folder;
    // The length is given because the bytes hold a NUL, at which a plain literal would end after
    // "a".
    const std::string bytes("a\0b\r\n\xff", 6);
    testsupport::write_file(folder.path() / "deep" / "f.bin", bytes);
    EXPECT_EQ(bytes, testsupport::read_file(folder.path() / "deep" / "f.bin"));
    EXPECT_EQ("", testsupport::read_file(folder.path() / "missing"));
}

TEST(FilesTest, SplitsLinesKeepingAnUnterminatedLastOne)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(Lines{}, testsupport::split_lines(""));
    // The empty line in the middle is kept, while the final newline adds none.
    EXPECT_EQ((Lines{"a", "", "b"}), testsupport::split_lines("a\n\nb\n"));
    EXPECT_EQ((Lines{"a", "b"}), testsupport::split_lines("a\nb"));
}

class TestNameTest : public ::testing::TestWithParam<int>
{
};

TEST_P(TestNameTest, FlattensParameterisedNames)
{
    const std::string name = testsupport::current_test_name();
    EXPECT_EQ(std::string::npos, name.find('/'));
    EXPECT_NE(std::string::npos, name.find("TestNameTest"));
}

// The prefix and the parameter index each bring a slash: "Some/TestNameTest" and
// "FlattensParameterisedNames/0" must come out joined by underscores.
INSTANTIATE_TEST_SUITE_P(Some, TestNameTest, ::testing::Values(1));

} // namespace
