/*
 * Checks how files are rewritten and read whole, on real files in a temporary folder. A rewrite
 * goes through a RewriteSteps object, so most step checks pass in a RecordedSteps, which notes
 * each step, can make one fail, and otherwise does the system's work. Later tests take the locked
 * route: lock the target, clear what a cut rewrite left, then write. The tests of leftovers depend
 * on exact file names, since a name decides whether a file is removed or kept.
 */
#include "platform/durable_file.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"

#include "testsupport/Files.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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
    // Keeps ten characters of the name because the rest varies from run to run: for record.txt the
    // temporary is .record.txt., sixteen hex digits and .tmp, which is noted as ".record.tx".
    int create_exclusive(const fs::path& path) override
    {
        steps.push_back("create " + path.filename().string().substr(0, 10));
        // Fails as open does, with -1 and the reason in errno, where the other steps return the
        // error number itself. No file is made in that case.
        return failing == platform::RewriteStep::Create ? (errno = error, -1)
                                                        : RewriteSteps::create_exclusive(path);
    }
    int write(int fd, std::string_view bytes) override
    {
        // The qualified call reaches the system's step; an unqualified one would come back to this
        // override and never end.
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
        // The descriptor is already closed here, so a made-up failure changes the answer without
        // leaking it.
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
    // Check stands for no failure: none of the overrides passes it to Step or compares with it, so
    // every step runs for real.
    platform::RewriteStep failing = platform::RewriteStep::Check;
    int error = EIO;

  private:
    // Notes the step before deciding its fate, so a failing step is in the list too. A failing
    // step's work is skipped: a failed Replace leaves the old file in place because no rename took
    // place.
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
    // The returned fault converts to false when the rewrite succeeded. The third argument asks for
    // durability, which adds the two flushes.
    EXPECT_FALSE(platform::rewrite_file(path, "new\n", true, durable));
    EXPECT_EQ(durable.steps, (std::vector<std::string>{"create .record.tx", "write", "flush", "close",
                                                       "replace", "flush folder"}));
    EXPECT_EQ(testsupport::read_file(path), "new\n");

    RecordedSteps quick;
    EXPECT_FALSE(platform::rewrite_file(path, "newer\n", false, quick));
    // Without durability both flushes are gone, but the temporary and the rename remain, so the
    // file is still swapped in one step.
    EXPECT_EQ(quick.steps, (std::vector<std::string>{"create .record.tx", "write", "close", "replace"}));
    EXPECT_EQ(testsupport::read_file(path), "newer\n");
    EXPECT_TRUE(Temporaries(folder.path()).empty());
}

struct FailedStep
{
    // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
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
    // Durable, or the Flush and FlushFolder rows would never reach the step they make fail.
    const platform::RewriteFault fault = platform::rewrite_file(path, "new\n", true, steps);
    EXPECT_EQ(fault.error, GetParam().error);
    EXPECT_EQ(fault.step, GetParam().step);
    EXPECT_EQ(testsupport::read_file(path), GetParam().oldKept ? "old\n" : "new\n");
    EXPECT_TRUE(Temporaries(folder.path()).empty());
}

// The folder's flush is the one step after the rename, so its row alone expects the new text
// although the rewrite reports a fault.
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
    // The folder stays writable, and a rename asks for rights on the folder, not on the file it
    // replaces. Without the check beforehand the system would let the new file take this one's
    // place.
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
    // The new text arrives in a newly created file, which has rights of its own until the old ones
    // are carried over.
    ASSERT_FALSE(platform::rewrite_file(path, "new\n"));
    // The word struct is needed because stat is also the name of a function.
    struct stat status
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type: a regular file's 0100640 becomes 0640.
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
    // Each name misses the pattern in one way: another target, a middle part that is not hex
    // digits, no leading dot, no .tmp at the end.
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
    // A name alone does not settle it for locks: an empty .lock file is transient, one with bytes
    // in it is a document. A copy's temporary has exactly six characters after .tq~, so
    // .tq~longer-name is a document, as is notes.tmp, which has neither the dot nor the hex
    // digits.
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
        // Asked for in the same process as the first. A lock owned by the process, as a classic
        // fcntl record lock is, would be granted here.
        const platform::ExclusiveFileLock second(lock, platform::ExclusiveFileLock::Wait::No);
        EXPECT_FALSE(second.locked());
        EXPECT_TRUE(second.busy());
    }
    // Both earlier objects were destroyed at the end of the block; the lock's file may remain, but
    // nobody holds it.
    const platform::ExclusiveFileLock after(lock, platform::ExclusiveFileLock::Wait::No);
    EXPECT_TRUE(after.locked()) << "freed with its holder";
}

namespace
{

// A temporary a rewrite of path cut short left beside it.
fs::path CutTemporary(const testsupport::TempFolder& folder, const std::string& name)
{
    return folder.write("." + name + ".0123456789abcdef.tmp", "half");
}

} // namespace

TEST(LockedRewriteTest, ClearsWhatACutRewriteLeftThenWrites)
{
    testsupport::TempFolder folder;
    const std::string path = folder.write("tq4400data.ini", "[OLD]\n");
    const fs::path cut = CutTemporary(folder, "tq4400data.ini");
    const fs::path other = CutTemporary(folder, "Cod135.ini");
    EXPECT_FALSE(platform::rewrite_shared_file(path, "[NEW]\n"));
    EXPECT_EQ(testsupport::read_file(path), "[NEW]\n");
    EXPECT_FALSE(fs::exists(cut));
    EXPECT_TRUE(fs::exists(other)) << "another file's, cleared under its own lock";
}

// The shared rewrite and a settings write take one lock: either waits for whoever holds it, and clears the
// cut temporaries only once it has it.
TEST(LockedRewriteTest, AWriteWaitsForAnotherHolderOfTheFilesLock)
{
    // Brings both writers to one signature: the shared rewrite returns a fault, true when it
    // failed, so it is negated, while the profile write already returns true on success.
    const struct
    {
        const char* name;
        std::function<bool(const std::string&)> write;
    } writers[] = {
        {"shared rewrite",
         [](const std::string& path) { return !platform::rewrite_shared_file(path, "[NEW]\n"); }},
        {"profile write",
         [](const std::string& path) { return platform::profile_write(path, "NEW", "Key", "1"); }},
    };
    for (const auto& writer : writers)
    {
        testsupport::TempFolder folder;
        const std::string path = folder.write("Cod120.ini", "[OLD]\n");
        const fs::path cut = CutTemporary(folder, "Cod120.ini");
        bool written = false;
        // The second function looks while the writer is still held back: old text and cut
        // temporary must both be there. A writer that cleared temporaries before it had the lock
        // could delete one that the holder is still filling.
        EXPECT_TRUE(testsupport::waits_for_lock(
            platform::profile_lock_path(path), [&] { written = writer.write(path); },
            [&]
            {
                EXPECT_EQ(testsupport::read_file(path), "[OLD]\n") << writer.name;
                EXPECT_TRUE(fs::exists(cut)) << writer.name;
            }))
            << writer.name;
        EXPECT_TRUE(written) << writer.name;
        // Only a change is asked for, since the two writers leave different texts.
        EXPECT_NE(testsupport::read_file(path), "[OLD]\n") << writer.name;
        EXPECT_FALSE(fs::exists(cut)) << writer.name;
    }
}

TEST(LockedRewriteTest, ALinkIsFollowedAndTheFileItNamesLocked)
{
    testsupport::TempFolder folder;
    const std::string real = folder.write("real.ini", "[OLD]\n");
    const fs::path link = folder.file("link.ini");
    fs::create_symlink(real, link);
    // The constructor resolves the link and takes the lock. Renaming over the link's own path
    // would replace the link with a plain file and leave real.ini as it was.
    const platform::LockedRewrite rewrite(link);
    ASSERT_TRUE(rewrite.locked());
    EXPECT_EQ(rewrite.target(), fs::path(real));
    EXPECT_FALSE(rewrite.rewrite("[NEW]\n"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(testsupport::read_file(real), "[NEW]\n");
    // The rewrite object is still alive here, so this is the lock it holds, named after the real
    // file and not after the link.
    EXPECT_TRUE(fs::exists(platform::profile_lock_path(real)));
}

TEST(LockedRewriteTest, ALockThatCannotBeTakenWritesNothing)
{
    testsupport::TempFolder folder;
    // The folder is absent, so the lock cannot be had; the fault carries the system's ENOENT and
    // the folder must not be created on the way.
    const fs::path path = folder.file("missing/file.ini");
    const platform::RewriteFault fault = platform::rewrite_shared_file(path, "[NEW]\n");
    EXPECT_EQ(fault.step, platform::RewriteStep::Lock);
    EXPECT_EQ(fault.error, ENOENT);
    EXPECT_FALSE(fs::exists(path.parent_path()));
}

// Code that takes no steps of its own runs the installed ones, and the system's again once they are gone.
TEST(RewriteStepsTest, InstalledStepsAreTheDefaultsForTheirScope)
{
    testsupport::TempFolder folder;
    const std::string path = folder.write("record.txt", "old\n");
    RecordedSteps steps;
    {
        const platform::ScopedInstall<platform::RewriteSteps, platform::install_rewrite_steps> installed(
            &steps);
        EXPECT_EQ(&platform::current_rewrite_steps(), &steps);
        // Takes neither steps nor a durable flag, yet the list below shows both flushes: a shared
        // rewrite is durable. Locking is not among the recorded steps.
        EXPECT_FALSE(platform::rewrite_shared_file(path, "new\n"));
    }
    EXPECT_EQ(steps.steps, (std::vector<std::string>{"create .record.tx", "write", "flush", "close",
                                                     "replace", "flush folder"}));
    EXPECT_EQ(&platform::current_rewrite_steps(), &platform::system_rewrite_steps());
    EXPECT_FALSE(platform::rewrite_file(path, "newer\n"));
    // Still six: the second rewrite went through the system's steps and left no trace in this
    // list.
    EXPECT_EQ(steps.steps.size(), 6u);
}

// A read is the file whole or a fault: a file that gives fewer bytes than it claims (a kernel attribute
// file claims a page), or more (a process file claims none), is no whole file; a pipe is never waited on.
TEST(ReadWholeFileTest, AReadIsTheWholeFileOrAFault)
{
    testsupport::TempFolder folder;
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here, so
    // a reader that waited would hang the test.
    const fs::path fifo = folder.file("fifo.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Far longer than a page, with a newline at 0, 97, 194 and so on, so a reader that stops at a
    // line's end or after one small buffer is found out.
    std::string big(200000, 'x');
    for (std::size_t i = 0; i < big.size(); i += 97)
        big[i] = '\n';
    const struct
    {
        const char* name;
        fs::path path;
        int error;
        std::string bytes;
    } cases[] = {
        {"whole", folder.write("whole.ini", big), 0, big},
        {"empty", folder.write("empty.ini", ""), 0, ""},
        {"missing", folder.file("missing.ini"), ENOENT, ""},
        {"folder", folder.path(), EISDIR, ""},
        {"pipe", fifo, EINVAL, ""},
        {"shorter than it claims", "/sys/devices/system/cpu/online", EIO, ""},
        {"longer than it claims", "/proc/self/status", EIO, ""},
    };
    for (const auto& c : cases)
    {
        if (!fs::exists(c.path) && c.error != ENOENT)
            continue; // a kernel without that file
        // Filled beforehand so that the empty file proves the reader clears the string: an
        // untouched one would still say "stale". After a fault the string's content is not
        // checked.
        std::string bytes = "stale";
        EXPECT_EQ(platform::read_whole_file(c.path, bytes), c.error) << c.name;
        if (c.error == 0)
        {
            EXPECT_EQ(bytes, c.bytes) << c.name;
        }
    }
}

TEST(RewriteFileTest, TheCutCopyTemporariesOfAFolderAreRemovedAndNothingElse)
{
    testsupport::TempFolder folder;
    // Six characters after .tq~ make a cut copy, even the XXXXXX that mkstemp would have filled
    // in. A longer tail or a missing dot makes a document.
    const std::vector<std::string> cut = {".tq~a1B2c3", ".tq~XXXXXX"};
    const std::vector<std::string> kept = {"tq4400data.ini", ".tq~longer-name", "tq~a1B2c3"};
    for (const auto& name : cut)
        folder.write(name, "half a copy");
    for (const auto& name : kept)
        folder.write(name, "a document");
    // Takes the folder, not a target as remove_rewrite_temporaries does: these names do not say
    // which file they were a copy of.
    EXPECT_EQ(platform::remove_copy_temporaries(folder.path()), 2);
    for (const auto& name : cut)
        EXPECT_FALSE(fs::exists(folder.file(name))) << name;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(folder.file(name))) << name;
}
