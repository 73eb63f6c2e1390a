/*
 * Checks that platform::read_whole_file delivers either the full content with result 0 or an errno
 * value with an empty string. The parameterised test writes a file, installs a FailingReads that
 * disturbs reading at a chosen point, and compares both the result and the buffer. A separate test
 * covers a missing file, a folder and an empty file.
 */
#include "platform/durable_file.h"

#include "testsupport/FailingReads.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace
{

using testsupport::FailingReads;

struct ReadCase
{
    const char* name;
    std::size_t failAfter;
    FailingReads::How how;
    int error; // 0: read whole
};

class WholeReadTest : public ::testing::TestWithParam<ReadCase>
{
};

// A disk that gives way part-way, or a read that ends early, is a failed read, never a shorter file.
TEST_P(WholeReadTest, AReadIsWholeOrAFault)
{
    const ReadCase& c = GetParam();
    testsupport::TempFolder folder;
    const std::string content(200 * 1024, 'r');
    const auto file = folder.path() / "record.txt";
    testsupport::write_file(file, content);
    FailingReads failing(file, c.failAfter, c.how);
    // Declared after failing, so it is destroyed first and never outlives the object it points to.
    const testsupport::ScopedReads installed(&failing);

    // Old content in the buffer shows that a failed read clears it and a good one replaces it
    // rather than appending.
    std::string bytes = "earlier";
    EXPECT_EQ(platform::read_whole_file(file, bytes), c.error);
    EXPECT_EQ(bytes, c.error == 0 ? content : std::string());
}

// The file holds 204800 bytes. size_t(-2) lies far beyond that, so the fault is never reached;
// 4096 and 102400 fall inside it. An early end carries no system error of its own and is still
// reported as EIO.
INSTANTIATE_TEST_SUITE_P(Cases, WholeReadTest,
                         ::testing::Values(ReadCase{"Whole", std::size_t(-2), FailingReads::How::Error, 0},
                                           ReadCase{"FailsAfter4K", 4096, FailingReads::How::Error, EIO},
                                           ReadCase{"FailsAtOnce", 0, FailingReads::How::Error, EIO},
                                           ReadCase{"EndsEarlyAfter100K", 100 * 1024,
                                                    FailingReads::How::Short, EIO}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WholeReadErrorsTest, AMissingFileOrAFolderIsSaidAsSuch)
{
    testsupport::TempFolder folder;
    std::string bytes;
    EXPECT_EQ(platform::read_whole_file(folder.path() / "none.txt", bytes), ENOENT);
    EXPECT_EQ(platform::read_whole_file(folder.path(), bytes), EISDIR);
    testsupport::write_file(folder.path() / "empty.txt", "");
    // Zero bytes from an empty file is a complete read, unlike an early end.
    EXPECT_EQ(platform::read_whole_file(folder.path() / "empty.txt", bytes), 0);
    EXPECT_TRUE(bytes.empty());
}

} // namespace
