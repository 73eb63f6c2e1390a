/*
 * Checks that what is burnt matches the image as it stands at the burn, and that a burn starts
 * only if the disc has room for all of it. A folder of photos is prepared to learn its size in
 * blocks, then the pseudo-drive is presented again with a capacity worked out from that size. This
 * puts the limit at an exact block, both on a blank disc and after a first session.
 */
#include "PseudoDrive.h"

#include <string>

namespace
{

class PreparedImageTest : public PseudoDriveTest
{
  protected:
    // A folder of photos in the image, prepared; the blocks it takes on the disc.
    unsigned long prepare(const std::string& name, int photos)
    {
        // Photo i holds 50000 + 1000 * i bytes of one letter: photo 0 is 50000 times 'a', photo 3
        // is 53000 times 'd'. A repeated call with the same arguments writes the same files, which
        // lets the size be compared between calls.
        for (int i = 0; i < photos; ++i)
            testsupport::write_file(
                folder.file(name + "/Photo " + std::to_string(i) + ".jpg"),
                std::string(50000 + 1000 * static_cast<std::size_t>(i), static_cast<char>('a' + i)));
        CALL_ClearAll();
        // Only a disc with a session has a tree to import; on a blank one the image starts empty.
        if (CALL_SessionsOnDisc() > 0)
        {
            EXPECT_NE(CALL_ImportSession(0, "\\"), 0);
        }
        EXPECT_NE(CALL_CreateDir("", name.c_str()), 0);
        EXPECT_NE(CALL_InsertDir(("/" + name).c_str(), folder.file(name).c_str(), "*.*", 1, 0), 0);
        CALL_SetVolumeID("ROOM");
        EXPECT_NE(CALL_Prepare(), 0);
        return CALL_GetImageSize();
    }

    // The pseudo-drive presenting blocks in all, the image file kept.
    void presentBlocks(unsigned long blocks)
    {
        // The old setting ends before the new one is made. A plain assignment would construct the
        // new object first and destroy the old one after it.
        setting.reset();
        setting = std::make_unique<testsupport::ScopedEnv>(
            "TQ4400_BURN_DRIVES",
            burntest::pseudo_drive_setting(image, ",kind=CD-RW,blocks=" + std::to_string(blocks)));
        // The selection moves off the drive before the count is taken under the new setting, then
        // back to device 0.
        CALL_SelectDevice(255);
        ASSERT_EQ(CALL_GetDeviceCount(), 1);
        CALL_SelectDevice(0);
    }
};

TEST_F(PreparedImageTest, AnImageChangedOrRenamedAfterItWasPreparedIsMadeAgainForTheBurn)
{
    useDrive(",kind=CD-RW");
    prepare("Scans", 2);
    testsupport::write_file(folder.file("late/Late.jpg"), "late");
    ASSERT_NE(CALL_InsertFile("/Scans", folder.file("late/Late.jpg").c_str()), 0);
    CALL_SetVolumeID("RENAMED");
    // No second CALL_Prepare follows the late file and the new name, so the burn itself has to
    // pick up both changes.
    burntest::Completion completion;
    ASSERT_EQ(burnAndWait(completion), 0) << CALL_GetLastError();
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    EXPECT_EQ(disc.volumeId, "RENAMED");
    EXPECT_EQ(disc.files.size(), 3u);
    EXPECT_EQ(disc.files.at("/Scans/Late.jpg"), "late");
}

struct RoomCase
{
    const char* name;
    bool secondSession;
    long spare; // blocks left on the disc once the image is written; negative: missing
};

class RoomTest : public PreparedImageTest, public ::testing::WithParamInterface<RoomCase>
{
};

TEST_P(RoomTest, AnImageIsBurntOnlyWhenTheDiscHoldsItWhole)
{
    const RoomCase& c = GetParam();
    useDrive(",kind=CD-RW");
    unsigned long covered = 0;
    if (c.secondSession)
    {
        prepare("First", 2);
        burntest::Completion first;
        ASSERT_EQ(burnAndWait(first), 0);
        // The blocks no longer free after the first session, which the new capacity has to include
        // besides the second image.
        covered = CALL_GetTotalBlocksOnDisc() - CALL_GetFreeBlocksOnDisc();
    }
    const unsigned long size = prepare("Scans", 4);
    const std::string before = testsupport::read_file(image);
    // The sum is made in signed numbers because spare may be negative: with covered 0, size 500
    // and spare -5 the disc presents 495 blocks.
    presentBlocks(static_cast<unsigned long>(static_cast<long>(covered + size) + c.spare));
    // The drive was selected anew, so the image is prepared again; its size must not change, or
    // the spare blocks would not be exact.
    EXPECT_EQ(prepare("Scans", 4), size) << "the same image on the same disc";
    EXPECT_EQ(CALL_GetFreeBlocksOnDisc(), static_cast<unsigned long>(static_cast<long>(size) + c.spare));
    burntest::Completion completion;
    if (c.spare < 0)
    {
        // An image that is too large is refused by the call itself: it returns 0, the completion
        // is never called and the image file keeps its bytes.
        EXPECT_EQ(CALL_Burn(&burntest::Completion::call, &completion), 0);
        EXPECT_EQ(std::string(CALL_GetLastError()),
                  "the image needs " + std::to_string(size) + " blocks, the disc has " +
                      std::to_string(static_cast<long>(size) + c.spare) + " free");
        EXPECT_TRUE(testsupport::read_file(image) == before) << "nothing written";
        EXPECT_EQ(completion.calls(), 0);
        return;
    }
    ASSERT_EQ(burnAndWait(completion), 0) << CALL_GetLastError();
    EXPECT_EQ(CALL_SessionsOnDisc(), c.secondSession ? 2 : 1);
    EXPECT_LE(std::filesystem::file_size(image),
              (covered + size + static_cast<unsigned long>(c.spare)) * 2048)
        << "the image file stays within the disc";
    // The second session imports the 2 photos of the first and adds 4 of its own, 6 in all.
    EXPECT_EQ(burntest::read_disc_image(image).files.size(), c.secondSession ? 6u : 4u);
}

// The cases sit on both sides of the limit: one block short must be refused, while an exact fit
// with nothing to spare must burn.
INSTANTIATE_TEST_SUITE_P(Discs, RoomTest,
                         ::testing::Values(RoomCase{"BlankFewBlocksShort", false, -5},
                                           RoomCase{"BlankOneBlockShort", false, -1},
                                           RoomCase{"BlankExact", false, 0},
                                           RoomCase{"SecondSessionOneBlockShort", true, -1},
                                           RoomCase{"SecondSessionExact", true, 0},
                                           RoomCase{"SecondSessionRoomToSpare", true, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
