/*
 * Checks how a folder and a name are joined into one path, and where the root folder for data is
 * taken from.
 */
#include "platform/paths.h"

#include "testsupport/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

struct JoinCase
{
    const char* folder;
    const char* name;
    const char* expected;
};

class JoinPathTest : public ::testing::TestWithParam<JoinCase>
{
};

TEST_P(JoinPathTest, JoinsWithOneSlash)
{
    const auto& c = GetParam();
    EXPECT_EQ(platform::join_path(c.folder, c.name), c.expected);
}

// Exactly one slash stands at the seam whether neither side or one side brings it, and backslashes
// become slashes throughout. An empty side adds no slash, so "" and "b" give "b", not the absolute
// "/b". The root "/" keeps its slash.
INSTANTIATE_TEST_SUITE_P(Cases, JoinPathTest,
                         ::testing::Values(JoinCase{"a", "b", "a/b"}, JoinCase{"a/", "b", "a/b"},
                                           JoinCase{"a", "/b", "a/b"},
                                           JoinCase{".\\Tq4400\\", "x.ini", "./Tq4400/x.ini"},
                                           JoinCase{"", "b", "b"}, JoinCase{"a", "", "a"},
                                           JoinCase{"/", "etc", "/etc"},
                                           JoinCase{"Constantes", "Aps\\fr.txt", "Constantes/Aps/fr.txt"}));

TEST(DataRootTest, FollowsEnvironmentElseWorkingFolder)
{
    {
        testsupport::ScopedEnv root("TQ4400_ROOT", "/tmp/some-root");
        EXPECT_EQ(platform::data_root(), std::filesystem::path("/tmp/some-root"));
    }
    {
        // An empty variable counts like a missing one. Each value has its own block, so the
        // previous setting is undone before the next one is made.
        testsupport::ScopedEnv root("TQ4400_ROOT", "");
        EXPECT_EQ(platform::data_root(), std::filesystem::current_path());
    }
    testsupport::ScopedEnv root("TQ4400_ROOT", std::nullopt);
    EXPECT_EQ(platform::data_root(), std::filesystem::current_path());
}

} // namespace
