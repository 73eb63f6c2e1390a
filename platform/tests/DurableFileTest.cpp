#include "platform/durable_file.h"
#include "platform/profile.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// The system's steps, each one written down as it runs; one of them may be made to fail.
class RecordedSteps : public platform::RewriteSteps
{
  public:
    int create_exclusive(const fs::path& path) override
    {
        steps.push_back("create " + path.filename().string().substr(0, 10));
        return failing == platform::RewriteStep::Create ? (errno = error, -1)
                                                        : RewriteSteps::create_exclusive(path);
    }
    int write(int fd, std::string_view bytes) override
    {
        return Step("write", platform::RewriteStep::Write, [&] { return RewriteSteps::write(fd, bytes); });
    }
    int flush(int fd) override
    {
        return Step("flush", platform::RewriteStep::Flush, [&] { return RewriteSteps::flush(fd); });
    }
    int close(int fd) override
    {
        // Closed whatever the answer, as the system does.
        const int closed = RewriteSteps::close(fd);
        return Step("close", platform::RewriteStep::Close, [&] { return closed; });
    }
    int replace(const fs::path& from, const fs::path& to) override
    {
        return Step("replace", platform::RewriteStep::Replace,
                    [&] { return RewriteSteps::replace(from, to); });
    }
    int flush_folder(const fs::path& folder) override
    {
        return Step("flush folder", platform::RewriteStep::FlushFolder,
                    [&] { return RewriteSteps::flush_folder(folder); });
    }

    std::vector<std::string> steps;
    platform::RewriteStep failing = platform::RewriteStep::Check;
    int error = EIO;

  private:
    template <typename F> int Step(const char* name, platform::RewriteStep step, F&& run)
    {
        steps.push_back(name);
        return step == failing ? error : run();
    }
};

std::vector<std::string> Temporaries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (platform::is_rewrite_temporary(entry.path()))
            names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(RewriteFileTest, WritesFlushesRenamesThenFlushesTheFolder)
{
    testsupport::TempFolder folder;
    const std::string path = folder.write("record.txt", "old\n");
    RecordedSteps durable;
    EXPECT_FALSE(platform::rewrite_file(path, "new\n", true, durable));
    EXPECT_EQ(durable.steps, (std::vector<std::string>{"create .record.tx", "write", "flush", "close",
                                                       "replace", "flush folder"}));
    EXPECT_EQ(testsupport::read_file(path), "new\n");

    RecordedSteps quick;
    EXPECT_FALSE(platform::rewrite_file(path, "newer\n", false, quick));
    EXPECT_EQ(quick.steps, (std::vector<std::string>{"create .record.tx", "write", "close", "replace"}));
    EXPECT_EQ(testsupport::read_file(path), "newer\n");
    EXPECT_TRUE(Temporaries(folder.path()).empty());
}

struct FailedStep
{
    const char* name;
    platform::RewriteStep step;
    int error;
    // The old file is still there: the new one was never renamed over it.
    bool oldKept;
};

class RewriteFailureTest : public ::testing::TestWithParam<FailedStep>
{
};

// Any step that fails fails the rewrite, names itself, and leaves no temporary; before the rename the old
// file stands whole.
TEST_P(RewriteFailureTest, FailsNamingTheStepAndLeavesNoTemporary)
{
    testsupport::TempFolder folder;
    const std::string path = folder.write("record.txt", "old\n");
    RecordedSteps steps;
    steps.failing = GetParam().step;
    steps.error = GetParam().error;
    const platform::RewriteFault fault = platform::rewrite_file(path, "new\n", true, steps);
    EXPECT_EQ(fault.error, GetParam().error);
    EXPECT_EQ(fault.step, GetParam().step);
    EXPECT_EQ(testsupport::read_file(path), GetParam().oldKept ? "old\n" : "new\n");
    EXPECT_TRUE(Temporaries(folder.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, RewriteFailureTest,
                         ::testing::Values(FailedStep{"Create", platform::RewriteStep::Create, EACCES, true},
                                           FailedStep{"Write", platform::RewriteStep::Write, ENOSPC, true},
                                           FailedStep{"Flush", platform::RewriteStep::Flush, EIO, true},
                                           FailedStep{"Close", platform::RewriteStep::Close, EIO, true},
                                           FailedStep{"Replace", platform::RewriteStep::Replace, EPERM, true},
                                           FailedStep{"FlushFolder", platform::RewriteStep::FlushFolder, EIO,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RewriteFileTest, AReadOnlyFileIsNeverReplaced)
{
    testsupport::TempFolder folder;
    const std::string path = folder.write("record.txt", "old\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    const platform::RewriteFault fault = platform::rewrite_file(path, "new\n");
    EXPECT_EQ(fault.step, platform::RewriteStep::Check);
    EXPECT_EQ(fault.error, EACCES);
    EXPECT_EQ(testsupport::read_file(path), "old\n");
}

TEST(RewriteFileTest, TheNewFileKeepsTheRightsOfTheOld)
{
    testsupport::TempFolder folder;
    const std::string path = folder.write("record.txt", "old\n");
    ::chmod(path.c_str(), 0640);
    ASSERT_FALSE(platform::rewrite_file(path, "new\n"));
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// Under the target's lock no rewrite of it is running: every temporary of its own is a cut one. Another
// file's temporaries, and names that only look alike, stay.
TEST(RewriteFileTest, TheCutTemporariesOfOneFileAreRemovedAndNothingElse)
{
    testsupport::TempFolder folder;
    const std::string path = folder.write("record.txt", "old\n");
    const std::vector<std::string> own = {".record.txt.0123456789abcdef.tmp",
                                          ".record.txt.fedcba9876543210.tmp"};
    const std::vector<std::string> others = {
        ".other.txt.0123456789abcdef.tmp", ".record.txt.notatemporary.tmp", "record.txt.0123456789abcdef.tmp",
        ".record.txt.0123456789abcdef"};
    for (const auto& name : own)
        folder.write(name, "cut");
    for (const auto& name : others)
        folder.write(name, "kept");
    EXPECT_EQ(platform::remove_rewrite_temporaries(path), 2);
    for (const auto& name : own)
        EXPECT_FALSE(fs::exists(folder.file(name))) << name;
    for (const auto& name : others)
        EXPECT_TRUE(fs::exists(folder.file(name))) << name;
}

TEST(TransientFileTest, LocksAndTemporariesAreNoDocuments)
{
    testsupport::TempFolder folder;
    const struct
    {
        const char* name;
        const char* bytes;
        bool transient;
    } cases[] = {
        {".record.txt.0123456789abcdef.tmp", "cut", true},
        {".Scanner_07-12-0042.lock", "", true},
        {".tq~a1B2c3", "half a copy", true},
        {"record.txt", "Scanbench_version;5.0.14\n", false},
        {"tq4400data.ini", "[A]\n", false},
        {"notes.tmp", "mine", false},
        {".hidden.lock", "not empty: a document", false},
        {".tq~longer-name", "a document", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::is_transient_file(folder.write(c.name, c.bytes)), c.transient) << c.name;
}

TEST(ExclusiveFileLockTest, WithoutWaitingAHeldLockIsBusy)
{
    testsupport::TempFolder folder;
    const fs::path lock = folder.file(".owner.lock");
    {
        const platform::ExclusiveFileLock first(lock, platform::ExclusiveFileLock::Wait::No);
        ASSERT_TRUE(first.locked());
        const platform::ExclusiveFileLock second(lock, platform::ExclusiveFileLock::Wait::No);
        EXPECT_FALSE(second.locked());
        EXPECT_TRUE(second.busy());
    }
    const platform::ExclusiveFileLock after(lock, platform::ExclusiveFileLock::Wait::No);
    EXPECT_TRUE(after.locked()) << "freed with its holder";
}
