#include "shell/SaveCDModele.h"

#include "burntest/DiscImage.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace
{

// The CD save dialog's rules with the program's own writer, burning onto a
// pseudo-drive's image file.
class GraveurDuProgrammeTest : public ::testing::Test
{
  protected:
    std::unique_ptr<CSaveCDModele> make(int cdType, const std::vector<std::string>& folders,
                                        const std::string& volume)
    {
        const std::string settings = folder.write("Parametres/SaveCD.ini", "[PARAMETRES]\n");
        return std::make_unique<CSaveCDModele>(cdType, folders, volume, SelectionGraveurDuProgramme,
                                               settings);
    }

    // Follows the burn on the dialog's timer as the window does, answering every question,
    // until the image file holds a session with path.
    burntest::DiscImage burnUntilWritten(CSaveCDModele& model, const std::string& path)
    {
        model.Grave(model.Donne_Volume());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        burntest::DiscImage disc;
        while (std::chrono::steady_clock::now() < limit)
        {
            if (model.Tic())
                model.Decide();
            if (model.Donne_Statut() == "Idle" && model.Donne_Commandes().sortie &&
                (disc = burntest::read_disc_image(image)).files.count(path))
                return disc;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return disc;
    }

    static std::string underDriverFolder(const burntest::DiscImage& disc, const std::string& name)
    {
        const std::string prefix = std::filesystem::temp_directory_path().string();
        const std::string suffix = "/root/Tq4400/" + name;
        for (const auto& [path, bytes] : disc.files)
            if (path.rfind(prefix, 0) == 0 && path.size() > suffix.size() &&
                path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                return bytes;
        return "(missing)";
    }

    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed{&box};
    testsupport::TempFolder folder{"savecd"};
    std::string image = folder.file("disc.iso");
    testsupport::ScopedEnv drives{"TQ4400_BURN_DRIVES", burntest::pseudo_drive_setting(image)};
};

TEST_F(GraveurDuProgrammeTest, AResultsFolderIsBurntUnderItsOwnNameAtTheSpeedsOfTheWriter)
{
    const std::string results = folder.folder("LINEARITY01");
    folder.write("LINEARITY01/Linearity.csv", "1;2;3\n");
    folder.write("LINEARITY01/Images/CCD_Red.bmp", std::string(70000, 'r'));
    auto model = make(7, {results}, "LINEARITY01_RESULTS");
    ASSERT_TRUE(model->ADesGraveur());
    model->Init();
    ASSERT_FALSE(model->Donne_Vitesses().empty());
    EXPECT_EQ(model->Donne_Vitesses().front().first, "1X");
    EXPECT_EQ(model->Donne_Vitesses().back().first, "48X") << "a pseudo-drive presenting a CD writes at 48X";

    const burntest::DiscImage disc = burnUntilWritten(*model, "/LINEARITY01/Images/CCD_Red.bmp");
    ASSERT_TRUE(disc.read);
    EXPECT_TRUE(disc.joliet);
    EXPECT_EQ(disc.volumeId, "LINEARITY01");
    EXPECT_EQ(disc.files.at("/LINEARITY01/Linearity.csv"), "1;2;3\n");
    EXPECT_EQ(disc.files.at("/LINEARITY01/Images/CCD_Red.bmp"), std::string(70000, 'r'));
    EXPECT_TRUE(box.shown().empty()) << "a blank disc asks nothing";
    EXPECT_EQ(burntest::xorriso_paths(image).count("/LINEARITY01/Linearity.csv"), 1u);
}

TEST_F(GraveurDuProgrammeTest, ABackupSetAddsASessionBesideTheFirst)
{
    const std::string driver = folder.folder("root/Tq4400");
    folder.write("root/Tq4400/tq4400data.ini", "[Scanner]\n");
    folder.write("root/Tq4400/Cod135.ini", "[135]\n");
    folder.write("root/Tq4400/CodMountedSlide.ini", "[Slide]\n");
    const std::string results = folder.folder("Scanner_01-02-0003");
    folder.write("Scanner_01-02-0003/Diag.txt", "OK\n");
    const std::string first = folder.folder("FIRST");
    folder.write("FIRST/one.txt", "1");
    {
        auto model = make(7, {first}, "FIRST");
        model->Init();
        ASSERT_TRUE(burnUntilWritten(*model, "/FIRST/one.txt").read);
    }

    auto model = make(3, {driver, results}, "TQ4400_BACKUP");
    model->Init();
    box.queueAnswer(IDOK); // "Media is not empty but multi-session is possible, continue ?"
    box.queueAnswer(IDOK);
    const burntest::DiscImage disc = burnUntilWritten(*model, "/Scanner_01-02-0003/Diag.txt");
    ASSERT_TRUE(disc.read);
    EXPECT_EQ(disc.files.at("/FIRST/one.txt"), "1");
    // The driver's files go under their folder's path from the root (Joliet cuts the test folder's long
    // name).
    EXPECT_EQ(underDriverFolder(disc, "tq4400data.ini"), "[Scanner]\n");
    EXPECT_EQ(underDriverFolder(disc, "Cod135.ini"), "[135]\n");
    EXPECT_EQ(underDriverFolder(disc, "CodMountedSlide.ini"), "[Slide]\n");
    EXPECT_EQ(disc.files.at("/Scanner_01-02-0003/Diag.txt"), "OK\n");
    EXPECT_EQ(disc.volumeId, "TQ4400_BACK");
    ASSERT_FALSE(box.shown().empty());
    EXPECT_EQ(box.shown()[0].text, "Media is not empty but multi-session is possible, continue ?");
}

TEST_F(GraveurDuProgrammeTest, WithTheScanOffAndNoPseudoDriveThereIsNoWriter)
{
    testsupport::ScopedEnv none("TQ4400_BURN_DRIVES", std::string("scan=off"));
    auto model = make(7, {folder.folder("LINEARITY01")}, "LINEARITY01");
    EXPECT_FALSE(model->ADesGraveur());
    model->Init();
    EXPECT_EQ(model->Donne_Statut(), CSaveCDModele::TEXTE_SANS_GRAVEUR);
}

TEST_F(GraveurDuProgrammeTest, ACDTypeWithoutABurnerGivesNoWriter)
{
    EXPECT_EQ(SelectionGraveurDuProgramme(0, 2, false, ""), nullptr);
    EXPECT_EQ(SelectionGraveurDuProgramme(0, 8, false, ""), nullptr);
    EXPECT_NE(SelectionGraveurDuProgramme(0, 7, false, ""), nullptr);
}

} // namespace
