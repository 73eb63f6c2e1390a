/*
 * Burns several sessions onto one rewritable pseudo-disc and reads the newest one back to see
 * which files it shows. A session keeps earlier files only if the disc's tree was imported into
 * the image before new entries were added. The tests cover keeping, replacing and hiding old
 * files, and a tray that was let go between import and burn.
 */
#include "PseudoDrive.h"

namespace
{

class MultiSessionTest : public PseudoDriveTest
{
  protected:
    void SetUp() override
    {
        useDrive(",kind=CD-RW");
        first = folder.write("one/Tq4400Data.ini", "[Scanner]\nModel=TQ4400\n");
        second = folder.write("two/Cod135.ini", "[135]\nOffset=12\n");
    }

    // Does one whole burn of a folder holding a single file and returns the completion's code, or
    // -1 when the burn did not start. The import comes after CALL_ClearAll and before the inserts,
    // so that the new folder joins the disc's own tree.
    int burnFolder(const char* discFolder, const std::string& file, bool continueSession)
    {
        CALL_ClearAll();
        if (continueSession)
        {
            EXPECT_NE(CALL_ImportSession(0, "\\"), 0);
        }
        CALL_CreateDir("\\", discFolder);
        CALL_InsertFile(discFolder, file.c_str());
        CALL_SetVolumeID(discFolder);
        EXPECT_NE(CALL_Prepare(), 0);
        burntest::Completion completion;
        return burnAndWait(completion);
    }

    std::string first, second;
};

TEST_F(MultiSessionTest, ASecondSessionKeepsTheFirstSessionsFiles)
{
    ASSERT_EQ(burnFolder("First", first, true), 0) << "importing from a blank disc adds nothing";
    EXPECT_EQ(CALL_SessionsOnDisc(), 1);
    ASSERT_EQ(burnFolder("Second", second, true), 0);
    EXPECT_EQ(CALL_SessionsOnDisc(), 2);
    EXPECT_NE(CALL_Writable(), 0);

    const burntest::DiscImage disc = burntest::read_disc_image(image);
    ASSERT_TRUE(disc.read);
    EXPECT_EQ(disc.volumeId, "Second");
    // Both files are found through the second session's tree, so the import must have carried the
    // first session's entry over with its contents still readable.
    EXPECT_EQ(disc.files,
              (std::map<std::string, std::string>{{"/First/Tq4400Data.ini", "[Scanner]\nModel=TQ4400\n"},
                                                  {"/Second/Cod135.ini", "[135]\nOffset=12\n"}}));
    const std::set<std::string> listed = burntest::xorriso_paths(image);
    EXPECT_EQ(listed.count("/First/Tq4400Data.ini"), 1u);
    EXPECT_EQ(listed.count("/Second/Cod135.ini"), 1u);
}

TEST_F(MultiSessionTest, AContinuedSessionReplacesAFileOfTheSameName)
{
    ASSERT_EQ(burnFolder("Data", first, true), 0);
    testsupport::write_file(folder.file("three/Tq4400Data.ini"), "newer");
    ASSERT_EQ(burnFolder("Data", folder.file("three/Tq4400Data.ini"), true), 0);
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    // The new file has the same path as the imported one but other contents; a single entry with
    // the new text shows that it took the old one's place.
    EXPECT_EQ(disc.files, (std::map<std::string, std::string>{{"/Data/Tq4400Data.ini", "newer"}}));
}

TEST_F(MultiSessionTest, ATreeImportedBeforeTheTrayWasLetGoIsReadAgainForTheBurn)
{
    ASSERT_EQ(burnFolder("First", first, true), 0);
    CALL_ClearAll();
    ASSERT_NE(CALL_ImportSession(0, "\\"), 0);
    CALL_CreateDir("", "Second");
    CALL_InsertFile("/Second", second.c_str());
    // Unlocking and ejecting come between the import and CALL_Prepare, so the tree read earlier
    // can no longer be relied on when the burn starts.
    ASSERT_NE(CALL_UnlockMedium(), 0);
    ASSERT_NE(CALL_EjectMedium(), 0);
    ASSERT_NE(CALL_Prepare(), 0);
    burntest::Completion completion;
    ASSERT_EQ(burnAndWait(completion), 0);
    EXPECT_EQ(CALL_SessionsOnDisc(), 2);
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    EXPECT_EQ(disc.files.size(), 2u);
    EXPECT_EQ(disc.files.count("/Second/Cod135.ini"), 1u);
}

TEST_F(MultiSessionTest, ANewImageWithoutImportHidesTheOldFiles)
{
    ASSERT_EQ(burnFolder("First", first, true), 0);
    ASSERT_EQ(burnFolder("Second", second, false), 0);
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    // Nothing was imported for the second burn, so the newest session lists its own file alone.
    EXPECT_EQ(disc.files, (std::map<std::string, std::string>{{"/Second/Cod135.ini", "[135]\nOffset=12\n"}}));
}

} // namespace
