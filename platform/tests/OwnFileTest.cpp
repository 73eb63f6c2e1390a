/*
 * Checks a holder object that creates a numbered file of its own in a folder and removes it when
 * it ends. The name joins a stem, the process id and the first number not yet in use, so holders
 * alive together and leftovers of earlier runs do not share a file. When the folder cannot take
 * the file, the holder stays empty and keeps the system's error code.
 */
#include "platform/durable_file.h"
#include "platform/own_file.h"
#include "platform/profile.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

// Builds the name the holder is expected to choose: in a process with id 1234, the second one is
// state_1234_2.txt.
std::string Named(int number)
{
    return "state_" + std::to_string(::getpid()) + "_" + std::to_string(number) + ".txt";
}

TEST(OwnFile, EachHolderHasAFileOfItsOwnNamedForTheProgramAndGoneWithItsLock)
{
    testsupport::TempFolder folder;
    fs::path first;
    fs::path second;
    {
        const platform::OwnFile one(folder.path(), "state", ".txt");
        // Created while the first holder is still alive, so number 1 is taken and this one gets 2.
        const platform::OwnFile other(folder.path(), "state", ".txt");
        ASSERT_TRUE(one.made());
        ASSERT_TRUE(other.made());
        // The paths are copied out because the holders are gone by the time the folder is checked.
        first = one.path();
        second = other.path();
        EXPECT_EQ(first.filename(), Named(1));
        EXPECT_EQ(second.filename(), Named(2));
        EXPECT_TRUE(fs::exists(first));
        // The call reports an error, so a false result means success. It also leaves a lock file
        // beside the target, which the holder has to remove together with its own file.
        ASSERT_FALSE(platform::rewrite_shared_file(first, "written"));
        EXPECT_EQ(testsupport::read_file(first), "written");
        EXPECT_TRUE(fs::exists(platform::profile_lock_path(first)));
    }
    EXPECT_TRUE(fs::is_empty(folder.path())) << "the files and the lock of their rewrite are gone";
}

// A file a killed program of the same number left is another's: passed over, never taken or removed.
TEST(OwnFile, AFileLeftUnderTheNameIsPassedOverAndKept)
{
    testsupport::TempFolder folder;
    folder.write(Named(1), "left");
    {
        const platform::OwnFile own(folder.path(), "state", ".txt");
        ASSERT_TRUE(own.made());
        EXPECT_EQ(own.path().filename(), Named(2));
    }
    // Both the name and the content must survive, while the holder's own file, number 2, is gone.
    EXPECT_EQ(testsupport::read_file(folder.file(Named(1))), "left");
    EXPECT_FALSE(fs::exists(folder.file(Named(2))));
}

TEST(OwnFile, AFolderThatCannotTakeItMakesNothing)
{
    testsupport::TempFolder folder;
    const platform::OwnFile own(folder.path() / "absent", "state", ".txt");
    EXPECT_FALSE(own.made());
    // The missing folder is not created on the way: the error is kept, and the path stays empty so
    // that it cannot be mistaken for a usable file.
    EXPECT_EQ(own.error(), ENOENT);
    EXPECT_TRUE(own.path().empty());
    EXPECT_FALSE(fs::exists(folder.path() / "absent"));
}

} // namespace
