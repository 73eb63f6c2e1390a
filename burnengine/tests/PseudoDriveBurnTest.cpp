/*
 * Takes the engine through its calls on a pseudo-drive: reading the drive setting, describing a
 * blank disc, building an image, burning it, aborting it and reading the result back. Sources are
 * written to the test's folder, inserted into the image and prepared, and the burnt image file is
 * then compared with them byte for byte. The tests also settle what stays off the disc: files
 * outside a mask, links to folders, locks and temporaries.
 */
#include "PseudoDrive.h"

#include "platform/seeded_random.h"

#include <set>
#include <string>
#include <thread>

namespace
{

// Deterministic bytes of a given size, so contents compare byte for byte.
std::string pattern(std::size_t size, unsigned seed)
{
    platform::SampleRandLcg random(seed);
    std::string bytes(size, '\0');
    // The low 16 bits of each value are dropped and the next eight become the byte; the same seed
    // gives the same contents on every run.
    for (char& c : bytes)
        c = static_cast<char>(random.next() >> 16);
    return bytes;
}

// The options appended to the drive setting, and what the engine must then report for the empty
// disc.
struct BlankCase
{
    const char* options;
    unsigned char kind;
    unsigned long blocks;
    bool dvd;
};

class BlankDiscTest : public PseudoDriveTest, public ::testing::WithParamInterface<BlankCase>
{
};

TEST_P(BlankDiscTest, AnEmptyImageFileIsABlankDiscOfTheConfiguredKind)
{
    useDrive(GetParam().options);
    EXPECT_NE(CALL_DeviceIsBurner(), 0);
    EXPECT_EQ(CALL_DeviceCan(BURNENGINE_CAN_WRITE_DVD), GetParam().dvd ? 1 : 0);
    EXPECT_NE(CALL_TestUnitReady(), 0);
    EXPECT_EQ(CALL_DiscIs(), GetParam().kind);
    EXPECT_NE(CALL_Writable(), 0);
    EXPECT_EQ(CALL_SessionsOnDisc(), 0);
    EXPECT_EQ(CALL_GetTotalBlocksOnDisc(), GetParam().blocks);
    // A blank disc has all its blocks free, so the free count equals the total.
    EXPECT_EQ(CALL_GetFreeBlocksOnDisc(), GetParam().blocks);
}

// Without options the disc is a CD-R of 333000 blocks. The kind is also accepted in lower case,
// and a blocks option replaces the capacity that goes with the kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BlankDiscTest,
    ::testing::Values(BlankCase{"", BURNENGINE_DISC_CD_R, 333000, false},
                      BlankCase{",kind=cd-rw,blocks=1000", BURNENGINE_DISC_CD_RW, 1000, false},
                      BlankCase{",kind=DVD+R", BURNENGINE_DISC_DVD_PLUS_R, 2295104, true},
                      BlankCase{",kind=DVD-RW,blocks=2000000", BURNENGINE_DISC_DVD_RW, 2000000, true}));

struct SettingCase
{
    const char* setting;
    unsigned char devices;
};

class DriveSettingTest : public PseudoDriveTest, public ::testing::WithParamInterface<SettingCase>
{
};

TEST_P(DriveSettingTest, RefusedEntriesGiveNoDrive)
{
    // The setting is given directly rather than through useDrive, because some of these entries
    // are meant to yield no drive at all.
    testsupport::ScopedEnv env("TQ4400_BURN_DRIVES", std::string(GetParam().setting));
    EXPECT_EQ(CALL_GetDeviceCount(), GetParam().devices);
}

// Entries are judged one by one after the scan is turned off: an unknown kind, a capacity that is
// no number, a negative speed, a path without the stdio prefix and a prefix without a path each
// give no drive. A speed of 0 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Entries, DriveSettingTest,
    ::testing::Values(SettingCase{"scan=off", 0}, SettingCase{"scan=off;stdio:/tmp/a.iso", 1},
                      SettingCase{"scan=off;stdio:/tmp/a.iso;stdio:/tmp/b.iso,kind=DVD-R", 2},
                      SettingCase{"scan=off;stdio:/tmp/a.iso,kind=floppy", 0},
                      SettingCase{"scan=off;stdio:/tmp/a.iso,blocks=many", 0},
                      SettingCase{"scan=off;stdio:/tmp/a.iso,speed=0", 1},
                      SettingCase{"scan=off;stdio:/tmp/a.iso,speed=-1", 0},
                      SettingCase{"scan=off;/dev/sr0", 0}, SettingCase{"scan=off;stdio:", 0}));

// A blank default disc and three source files whose contents are kept in memory for the comparison
// after the burn.
class BurnTest : public PseudoDriveTest
{
  protected:
    void SetUp() override
    {
        useDrive();
        // None of the sizes is a multiple of the 2048-byte block, so each file ends in a partly
        // filled one: 2500 bytes take 2 blocks, 800000 take 391 and 3000 take 2.
        slide = pattern(2500, 1);
        result = pattern(800000, 2);
        deep = pattern(3000, 3);
        testsupport::write_file(folder.file("src/CodMountedSlide.ini"), slide);
        testsupport::write_file(folder.file("results/Result.TXT"), result);
        testsupport::write_file(folder.file("results/Sub/deep.bin"), deep);
    }

    // Folder A with B inside it, a single file in B, a folder's tree under its own name.
    void buildImage()
    {
        // Parents are named in several ways on purpose of coverage: empty and "/" both mean the
        // root, and either slash separates folders. Each folder has to exist before something is
        // put into it.
        CALL_ClearAll();
        EXPECT_NE(CALL_CreateDir("", "A"), 0);
        EXPECT_NE(CALL_CreateDir("\\A", "B"), 0);
        EXPECT_NE(CALL_InsertFile("\\A\\B", folder.file("src/CodMountedSlide.ini").c_str()), 0);
        EXPECT_NE(CALL_CreateDir("/", "Scanner_01-02-0003"), 0);
        EXPECT_NE(CALL_InsertDir("/Scanner_01-02-0003", folder.file("results").c_str(), "*.*", 1, 0), 0);
        CALL_SetVolumeID("TQ4400_RESULTS");
        EXPECT_NE(CALL_Prepare(), 0);
    }

    void expectBurntTree(const burntest::DiscImage& disc)
    {
        ASSERT_TRUE(disc.read);
        EXPECT_TRUE(disc.joliet);
        // The label set in buildImage has 14 characters, and its first 11 are what the reader
        // returns.
        EXPECT_EQ(disc.volumeId, "TQ4400_RESU");
        EXPECT_EQ(disc.folders.count("/A/B"), 1u);
        EXPECT_EQ(disc.files.at("/A/B/CodMountedSlide.ini"), slide);
        EXPECT_EQ(disc.files.at("/Scanner_01-02-0003/Result.TXT"), result);
        EXPECT_EQ(disc.files.at("/Scanner_01-02-0003/Sub/deep.bin"), deep);
    }

    std::string slide, result, deep;
};

TEST_F(BurnTest, BurnsNestedFoldersFilesAndATreeThatReadBackByteForByte)
{
    buildImage();
    const unsigned long size = CALL_GetImageSize();
    ASSERT_GT(size, 45u);
    // At 1X the burn lasts long enough to be seen writing.
    CALL_SetWriteSpeed(2);
    burntest::Completion completion;
    ASSERT_NE(CALL_Burn(&burntest::Completion::call, &completion), 0);
    std::set<int> states;
    // Samples the state every 2 ms until the completion arrives. calls() takes the same mutex as
    // the callback, so polling it during the burn does not race with it.
    while (completion.calls() == 0)
    {
        states.insert(CALL_GetComponentState());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(completion.wait());
    EXPECT_EQ(completion.code(), 0);
    EXPECT_EQ(states.count(BURNENGINE_STATE_WRITING), 1u);
    EXPECT_EQ(CALL_GetComponentState(), BURNENGINE_STATE_FINISHED);
    EXPECT_EQ(CALL_GetBlocksWritten(), size);
    // A short pause gives a mistaken second completion time to arrive before the count is checked
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(completion.calls(), 1);

    expectBurntTree(burntest::read_disc_image(image));
    const std::set<std::string> listed = burntest::xorriso_paths(image);
    EXPECT_EQ(listed.count("/A/B/CodMountedSlide.ini"), 1u);
    EXPECT_EQ(listed.count("/Scanner_01-02-0003/Sub/deep.bin"), 1u);

    EXPECT_EQ(CALL_SessionsOnDisc(), 1);
    EXPECT_NE(CALL_Writable(), 0) << "a pseudo-drive stays appendable";
    EXPECT_LT(CALL_GetFreeBlocksOnDisc(), CALL_GetTotalBlocksOnDisc());
}

TEST_F(BurnTest, ATestWriteLeavesTheImageFileUnchanged)
{
    buildImage();
    CALL_SetTestWrite(1);
    burntest::Completion completion;
    EXPECT_EQ(burnAndWait(completion), 0);
    // useDrive created the image file empty; after a test write it is still empty and the disc
    // still counts no session.
    EXPECT_EQ(testsupport::read_file(image), "");
    EXPECT_EQ(CALL_SessionsOnDisc(), 0);
}

TEST_F(BurnTest, AnAbortedBurnEndsWithAnErrorAndTheEngineBurnsAgain)
{
    // 6 MiB fill 3072 blocks, which at the low speed set below keeps the burn running while the
    // second call and the abort are made.
    testsupport::write_file(folder.file("big/large.bin"), pattern(6 * 1024 * 1024, 4));
    CALL_ClearAll();
    CALL_InsertDir("", folder.file("big").c_str(), "*.*", 1, 0);
    ASSERT_NE(CALL_Prepare(), 0);
    CALL_SetWriteSpeed(2);
    burntest::Completion aborted;
    ASSERT_NE(CALL_Burn(&burntest::Completion::call, &aborted), 0);
    EXPECT_EQ(CALL_Burn(&burntest::Completion::call, &aborted), 0) << "one burn at a time";
    EXPECT_NE(CALL_AbortBurn(), 0);
    ASSERT_TRUE(aborted.wait());
    EXPECT_EQ(aborted.code(), BURNENGINE_ERR_ABORTED);
    // One call in total: the abort reports once, and the refused second burn, which was given the
    // same completion, reports nothing.
    EXPECT_EQ(aborted.calls(), 1);
    EXPECT_EQ(CALL_AbortBurn(), 0) << "nothing left to stop";

    buildImage();
    // Puts the speed back from the slow setting, so the second burn is not held to it.
    CALL_SetWriteSpeed(0);
    burntest::Completion again;
    EXPECT_EQ(burnAndWait(again), 0);
    expectBurntTree(burntest::read_disc_image(image));
}

TEST_F(BurnTest, InsertsIntoMissingFoldersOrFromMissingSourcesFail)
{
    CALL_ClearAll();
    // Each call has one thing missing: the target folder, the source file, the source folder and
    // the parent folder, in that order.
    EXPECT_EQ(CALL_InsertFile("/nowhere", folder.file("src/CodMountedSlide.ini").c_str()), 0);
    EXPECT_EQ(CALL_InsertFile("/", folder.file("src/none.ini").c_str()), 0);
    EXPECT_EQ(CALL_InsertDir("/", folder.file("none").c_str(), "*.*", 1, 0), 0);
    EXPECT_EQ(CALL_CreateDir("/nowhere", "X"), 0);
}

TEST_F(BurnTest, AMaskPicksFilesAndALinkToAFolderIsNotFollowed)
{
    testsupport::write_file(folder.file("mixed/keep.INI"), "k");
    testsupport::write_file(folder.file("mixed/skip.txt"), "s");
    testsupport::write_file(folder.file("mixed/sub/inner.ini"), "i");
    // The link leads to a folder with files of its own; following it would bring in a folder named
    // "linked".
    std::filesystem::create_directory_symlink(folder.file("results"), folder.file("mixed/linked"));
    CALL_ClearAll();
    CALL_CreateDir("", "M");
    EXPECT_NE(CALL_InsertDir("/M", folder.file("mixed").c_str(), "*.ini", 1, 0), 0);
    ASSERT_NE(CALL_Prepare(), 0);
    burntest::Completion completion;
    EXPECT_EQ(burnAndWait(completion), 0);
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    // The mask ignores case, as keep.INI matches "*.ini", and it applies to files only: the folder
    // sub does not match, yet it is entered and its inner.ini is taken.
    EXPECT_EQ(disc.files,
              (std::map<std::string, std::string>{{"/M/keep.INI", "k"}, {"/M/sub/inner.ini", "i"}}));
    EXPECT_EQ(disc.folders, (std::set<std::string>{"/M", "/M/sub"}));
}

// A result folder as a cut save, another program's save and a cut copy leave it: the record and its settings
// go on the disc, the lock and the temporaries do not.
TEST_F(BurnTest, AFoldersLocksAndTemporariesStayOffTheDisc)
{
    testsupport::write_file(folder.file("record/Scanner_07-12-0042.txt"), "Scanbench_version;5.0.14\n");
    testsupport::write_file(folder.file("record/tq4400data.ini"), "[SCANNER]\n");
    testsupport::write_file(folder.file("record/.Scanner_07-12-0042.txt.0123456789abcdef.tmp"), "half");
    testsupport::write_file(folder.file("record/.tq4400data.ini.fedcba9876543210.tmp"), "[SCA");
    testsupport::write_file(folder.file("record/.tq~Ab12Cd"), "cut copy");
    testsupport::write_file(folder.file("record/.tq4400data.ini.lock"), "");
    CALL_ClearAll();
    CALL_CreateDir("", "R");
    EXPECT_NE(CALL_InsertDir("/R", folder.file("record").c_str(), "*.*", 1, 0), 0);
    ASSERT_NE(CALL_Prepare(), 0);
    burntest::Completion completion;
    EXPECT_EQ(burnAndWait(completion), 0);
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    // Comparing the whole map makes any of the four dot files fail the test if it reached the
    // disc.
    EXPECT_EQ(disc.files,
              (std::map<std::string, std::string>{{"/R/Scanner_07-12-0042.txt", "Scanbench_version;5.0.14\n"},
                                                  {"/R/tq4400data.ini", "[SCANNER]\n"}}));
}

} // namespace
