/*
 * Runs the CD save dialog's model with the program's writer, from the choice of folders to the
 * finished disc image, and reads that image back to compare files, volume name and session count.
 * The fixture points the burning library at an image file through an environment variable and
 * catches message boxes in memory, where answers can be queued. A typical test creates folders,
 * makes a model, calls Init(), drives the burn by timer ticks, then checks the image and the
 * boxes. Parameter tables add multi-session burns, failures and files changed during the burn.
 */
#include "shell/SaveCDModele.h"

#include "burntest/DiscImage.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"
#include "platform/seeded_random.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/resource.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{

// Deterministic bytes of a given size, so that the files read back compare byte for byte.
std::string bytes_of(std::size_t size, unsigned seed)
{
    // The seed alone decides the sequence, so equal size and seed give equal bytes. Each byte is
    // bits 16 to 23 of one draw.
    platform::SampleRandLcg random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.next() >> 16);
    return bytes;
}

// The CD save dialog's rules with the program's own writer, burning onto a
// pseudo-drive's image file.
class GraveurDuProgrammeTest : public ::testing::Test
{
  public:
    std::unique_ptr<CSaveCDModele> make(int cdType, const std::vector<std::string>& folders,
                                        const std::string& volume)
    {
        // The settings file holds an empty section, written before each model is made, so the test
        // states no preference of its own there.
        const std::string settings = folder.write("Parametres/SaveCD.ini", "[PARAMETRES]\n");
        return std::make_unique<CSaveCDModele>(cdType, folders, volume, SelectionGraveurDuProgramme,
                                               settings);
    }

    // Follows the burn on the dialog's timer as the window does, answering every question, until the
    // dialog says how it ended; atQuestion runs before each answer with the question's number.
    CSaveCDModele::eResultat burn(CSaveCDModele& model, const std::function<void(int)>& atQuestion = {})
    {
        model.Grave(model.Donne_Volume());
        // A burn that hangs leaves the loop after three minutes with RESULTAT_AUCUN, which then
        // fails the caller's check instead of blocking the whole run.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        int questions = 0;
        while (std::chrono::steady_clock::now() < limit &&
               model.Donne_Resultat() == CSaveCDModele::RESULTAT_AUCUN)
        {
            // Tic() returning true means a question is waiting. The callback runs before Decide(),
            // so whatever it changes on disk is in place before the burn goes on.
            if (model.Tic())
            {
                if (atQuestion)
                    atQuestion(++questions);
                model.Decide();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return model.Donne_Resultat();
    }

    // A folder of photos under name, its files remembered as they should read back from the disc.
    std::string photos(const std::string& name, int count, std::size_t size)
    {
        const std::string path = folder.folder(name);
        for (int i = 1; i <= count; ++i)
        {
            const std::string file = name + "/Photo " + (i < 10 ? "0" : "") + std::to_string(i) + ".jpg";
            // The key uses the last folder of the path, as the disc does: "Scans/X" gives
            // "/X/Photo 01.jpg". The seed is i + 7 * count, so a folder of 4 photos uses 29 to 32
            // and one of 24 uses 169 to 192; within a case no two photos share a seed, and swapped
            // files would show. The map grows with each call, so it also covers the earlier
            // sessions of a test.
            expected["/" + fs::path(name).filename().string() + file.substr(name.size())] =
                testsupport::read_file(
                    folder.write(file, bytes_of(size, static_cast<unsigned>(i + 7 * count))));
        }
        return path;
    }

    // Asks the burning engine itself, not the dialog. Comparing the count before and after a burn
    // shows whether a session was added. The device is deselected again before returning, so call
    // this between burns, not during one.
    int sessions()
    {
        CALL_GetDeviceCount();
        CALL_SelectDevice(0);
        const int count = CALL_SessionsOnDisc();
        CALL_SelectDevice(255);
        return count;
    }

    platform::MemoryMessageBox box;
    // Declared after the box it points to, so it is destroyed first and the box outlives its
    // installation.
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed{&box};
    // The next members depend on this order: the image path comes from the folder, and the drive
    // setting comes from the image path. Moving one above its source would use an object not yet
    // built.
    testsupport::TempFolder folder{"savecd"};
    std::string image = folder.file("disc.iso");
    testsupport::ScopedEnv drives{"TQ4400_BURN_DRIVES", burntest::pseudo_drive_setting(image, ",kind=CD-RW")};
    std::map<std::string, std::string> expected; // disc path -> bytes
};

TEST_F(GraveurDuProgrammeTest, AResultsFolderIsBurntUnderItsOwnNameAtTheSpeedsOfTheWriter)
{
    const std::string results = folder.folder("LINEARITY01");
    folder.write("LINEARITY01/Linearity.csv", "1;2;3\n");
    // 70000 is no multiple of the 2048-byte disc block (34 blocks and a part), so the exact length
    // has to come back as well as the content.
    folder.write("LINEARITY01/Images/CCD_Red.bmp", std::string(70000, 'r'));
    auto model = make(7, {results}, "LINEARITY01_RESULTS");
    ASSERT_TRUE(model->ADesGraveur());
    model->Init();
    ASSERT_FALSE(model->Donne_Vitesses().empty());
    EXPECT_EQ(model->Donne_Vitesses().front().first, "1X");
    EXPECT_EQ(model->Donne_Vitesses().back().first, "48X") << "a pseudo-drive presenting a CD writes at 48X";

    ASSERT_EQ(burn(*model), CSaveCDModele::RESULTAT_GRAVE);
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    ASSERT_TRUE(disc.read);
    EXPECT_TRUE(disc.joliet);
    EXPECT_TRUE(disc.rockRidge);
    // The volume name is cut to its first 11 characters: "LINEARITY01_RESULTS" becomes
    // "LINEARITY01". The backup test below sees "TQ4400_BACKUP" become "TQ4400_BACK" in the same
    // way.
    EXPECT_EQ(disc.volumeId, "LINEARITY01");
    EXPECT_EQ(disc.files.at("/LINEARITY01/Linearity.csv"), "1;2;3\n");
    EXPECT_EQ(disc.files.at("/LINEARITY01/Images/CCD_Red.bmp"), std::string(70000, 'r'));
    ASSERT_EQ(box.shown().size(), 1u) << "a blank disc asks nothing";
    EXPECT_EQ(box.shown()[0].text, "Burn done");
    EXPECT_EQ(model->Donne_Statut(), "Burn done");
    // The same path is looked up a second time through xorriso, so the check does not rest on one
    // reader of the image alone.
    EXPECT_EQ(burntest::xorriso_paths(image).count("/LINEARITY01/Linearity.csv"), 1u);
}

// A folder named as the drive: the box names it and the system's refusal, in one line.
TEST_F(GraveurDuProgrammeTest, ABurnOntoAFolderSaysWhichAndWhyInItsBox)
{
    const std::string results = folder.folder("LINEARITY01");
    folder.write("LINEARITY01/Linearity.csv", "1;2;3\n");
    const std::string target = folder.folder("Disque");
    // Takes the place of the fixture's drive setting until the test ends, and must be set before
    // the model is made and looks for a writer.
    testsupport::ScopedEnv onto("TQ4400_BURN_DRIVES", burntest::pseudo_drive_setting(target, ",kind=CD-R"));
    auto model = make(7, {results}, "LINEARITY01_RESULTS");
    model->Init();
    ASSERT_EQ(burn(*model), CSaveCDModele::RESULTAT_ECHEC);
    EXPECT_EQ(model->Donne_Statut(), "Burn failed");
    ASSERT_FALSE(box.shown().empty());
    EXPECT_EQ(box.shown().back().text,
              "Burn failed: Binary Magic error: cannot write onto \"" + target + "\": Is a directory");
    EXPECT_TRUE(fs::is_empty(target)) << "nothing written";
}

TEST_F(GraveurDuProgrammeTest, ABackupSetPutsEachFolderWholeUnderItsOwnNameAtTheRootBesideTheFirstSession)
{
    const std::string driver = folder.folder("root/Tq4400");
    folder.write("root/Tq4400/tq4400data.ini", "[Scanner]\n");
    folder.write("root/Tq4400/Cod135.ini", "[135]\n");
    folder.write("root/Tq4400/Constantes/tq4400data.cst", "[Constantes]\n");
    folder.write("root/Tq4400/Firmware/Boot.hex", ":00000001FF\n");
    folder.write("root/Tq4400/Debug/Trace 2024-07-01.log", "trace\n");
    const std::string results = folder.folder("root/Diagnostics/Scanner_01-02-0003");
    folder.write("root/Diagnostics/Scanner_01-02-0003/Diag.txt", "OK\n");
    folder.write("root/Diagnostics/Scanner_01-02-0003/Images/CCD.bmp", std::string(5000, 'c'));
    const std::string first = folder.folder("FIRST");
    folder.write("FIRST/one.txt", "1");
    {
        // The first model lives in its own block, so it is gone before the second one is made for
        // the same drive.
        auto model = make(7, {first}, "FIRST");
        model->Init();
        ASSERT_EQ(burn(*model), CSaveCDModele::RESULTAT_GRAVE);
    }

    auto model = make(3, {driver, results}, "TQ4400_BACKUP");
    model->Init();
    // Cleared after Init(), so that shown()[0] below is the first box of the second burn and not
    // one of the first session.
    box.clear();
    box.queueAnswer(IDOK); // "Media is not empty but multi-session is possible, continue ?"
    box.queueAnswer(IDOK);
    ASSERT_EQ(burn(*model), CSaveCDModele::RESULTAT_GRAVE) << model->Donne_RaisonEchec();
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    ASSERT_TRUE(disc.read);
    // Comparing the whole map also catches files that should not be there. The parents "root" and
    // "Diagnostics" must not appear, and the first session's file must still be listed beside the
    // new ones.
    EXPECT_EQ(disc.files, (std::map<std::string, std::string>{
                              {"/FIRST/one.txt", "1"},
                              {"/Tq4400/tq4400data.ini", "[Scanner]\n"},
                              {"/Tq4400/Cod135.ini", "[135]\n"},
                              {"/Tq4400/Constantes/tq4400data.cst", "[Constantes]\n"},
                              {"/Tq4400/Firmware/Boot.hex", ":00000001FF\n"},
                              {"/Tq4400/Debug/Trace 2024-07-01.log", "trace\n"},
                              {"/Scanner_01-02-0003/Diag.txt", "OK\n"},
                              {"/Scanner_01-02-0003/Images/CCD.bmp", std::string(5000, 'c')},
                          }));
    EXPECT_EQ(disc.volumeId, "TQ4400_BACK");
    ASSERT_FALSE(box.shown().empty());
    EXPECT_EQ(box.shown()[0].text, "Media is not empty but multi-session is possible, continue ?");
}

TEST_F(GraveurDuProgrammeTest, WithTheScanOffAndNoPseudoDriveThereIsNoWriter)
{
    // Hides the fixture's pseudo-drive for this test. Init() must still work without a writer and
    // leave its explanation in the status text.
    testsupport::ScopedEnv none("TQ4400_BURN_DRIVES", std::string("scan=off"));
    auto model = make(7, {folder.folder("LINEARITY01")}, "LINEARITY01");
    EXPECT_FALSE(model->ADesGraveur());
    model->Init();
    EXPECT_EQ(model->Donne_Statut(), CSaveCDModele::TEXTE_SANS_GRAVEUR);
}

TEST_F(GraveurDuProgrammeTest, ACDTypeWithoutABurnerGivesNoWriter)
{
    // A null result is how the selection reports a CD type it has no burner for; type 7, which
    // most burns here use, must give one.
    EXPECT_EQ(SelectionGraveurDuProgramme(0, 2, false, ""), nullptr);
    EXPECT_EQ(SelectionGraveurDuProgramme(0, 8, false, ""), nullptr);
    EXPECT_NE(SelectionGraveurDuProgramme(0, 7, false, ""), nullptr);
}

// Image files may not grow past a size for a scope: writes beyond it fail instead of raising a signal. The
// signal stays ignored afterwards: the burning library's threads block it, so one raised there is delivered
// later, when the limit is long gone.
class FileSizeLimit
{
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limits are read first, both to be restored at the end and to serve as the base
        // of the new ones.
        getrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        // Only the soft limit is lowered. The hard limit keeps its value, because a process
        // without privileges could not raise it again and the destructor's restore would fail.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_before); }
    // A copy would restore the limit a second time when destroyed, possibly while the original is
    // still meant to hold it down.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit m_before{};
};

// Changes the working folder for a scope.
class WorkingFolder
{
  public:
    // The old folder is saved in the initialiser, before the body changes it. The working folder
    // belongs to the whole process, so the burning threads see the change too.
    explicit WorkingFolder(const fs::path& path) : m_before(fs::current_path()) { fs::current_path(path); }
    ~WorkingFolder() { fs::current_path(m_before); }

  private:
    fs::path m_before;
};

// At 75 characters this is longer than the 64 that Joliet allows in a name, and it has accents, a
// dash and an ampersand. The photos' expected paths contain it whole, so a shortened or re-encoded
// name fails the comparison.
const std::string kLongFolder = "Numérisation été 2024 – Pellicule 135 n°7 (tirages de Zoé & Noël Bénédicte)";
constexpr std::size_t kPhotoSize = 2400 * 1000;

struct DialogCase
{
    const char* name;
    // Makes the folders of each burn of the case, the last one the burn under test.
    std::function<std::vector<std::string>(GraveurDuProgrammeTest&)> prepare;
    // Runs at each question of the last burn with its number (the second comes once the image is built).
    std::function<void(int)> atQuestion;
    // Empty: every file whole on the disc; else the failure box holds it and the disc keeps what it had.
    const char* failure;
    // Runs the last burn in this scope (a limit, a working folder), else nothing.
    std::function<std::shared_ptr<void>(GraveurDuProgrammeTest&)> scope;
};

// The case's functions receive the fixture by reference from outside the class, which is why the
// base fixture keeps its members public.
class DialogBurnTest : public GraveurDuProgrammeTest, public ::testing::WithParamInterface<DialogCase>
{
};

TEST_P(DialogBurnTest, EveryFileEndsWholeOnTheDiscOrTheDialogShowsTheFailureAndNoSessionIsClaimed)
{
    const DialogCase& c = GetParam();
    const std::vector<std::string> folders = c.prepare(*this);
    ASSERT_FALSE(folders.empty());
    // Burns each folder but the last as an earlier session. Writing i + 1 < size() avoids an
    // unsigned size() - 1, and a case with a single folder skips the loop.
    for (std::size_t i = 0; i + 1 < folders.size(); ++i)
    {
        auto earlier = make(7, {folders[i]}, "SESSION");
        earlier->Init();
        ASSERT_EQ(burn(*earlier), CSaveCDModele::RESULTAT_GRAVE) << earlier->Donne_RaisonEchec();
    }
    const int before = sessions();
    std::map<std::string, std::string> onDiscBefore;
    // Read only when a session exists; on a blank drive there are no earlier files to compare.
    if (before > 0)
        onDiscBefore = burntest::read_disc_image(image).files;
    box.clear();

    auto model = make(7, {folders.back()}, "TQ4400");
    model->Init();
    CSaveCDModele::eResultat result;
    {
        // shared_ptr<void> remembers how to destroy the real object, so one type holds either a
        // size limit or a working folder. The block ends before the image is read, and the limit
        // or folder is back to normal by then.
        const std::shared_ptr<void> scope = c.scope ? c.scope(*this) : nullptr;
        result = burn(*model, c.atQuestion);
    }
    const burntest::DiscImage disc = burntest::read_disc_image(image);
    if (!*c.failure)
    {
        ASSERT_EQ(result, CSaveCDModele::RESULTAT_GRAVE) << model->Donne_RaisonEchec();
        EXPECT_EQ(model->Donne_Statut(), "Burn done");
        ASSERT_FALSE(box.shown().empty());
        EXPECT_EQ(box.shown().back().text, "Burn done");
        EXPECT_EQ(sessions(), before + 1);
        ASSERT_TRUE(disc.read);
        // Equal sizes together with each expected path being found below mean that the two sets of
        // paths are the same.
        EXPECT_EQ(disc.files.size(), expected.size());
        for (const auto& [path, bytes] : expected)
        {
            // Stops here when the path is missing, since at() on the next line would throw.
            ASSERT_EQ(disc.files.count(path), 1u) << path;
            // Compared inside EXPECT_TRUE so that a failure prints the path and not megabytes of
            // photo bytes.
            EXPECT_TRUE(disc.files.at(path) == bytes) << path;
        }
        return;
    }
    ASSERT_EQ(result, CSaveCDModele::RESULTAT_ECHEC);
    EXPECT_EQ(model->Donne_Statut(), "Burn failed");
    ASSERT_FALSE(box.shown().empty());
    // rfind with position 0 can match only at the start, so this tests the prefix without
    // searching the rest of the text.
    EXPECT_EQ(box.shown().back().text.rfind("Burn failed: Binary Magic error: ", 0), 0u)
        << box.shown().back().text;
    EXPECT_NE(box.shown().back().text.find(c.failure), std::string::npos) << box.shown().back().text;
    EXPECT_NE(box.shown().back().type & MB_ICONERROR, 0u);
    EXPECT_TRUE(model->Donne_Commandes().grave) << "the operator may burn again";
    EXPECT_EQ(sessions(), before) << "no session claimed";
    if (before > 0)
    {
        EXPECT_TRUE(disc.files == onDiscBefore);
    }
}

// Folders are returned in burn order: the last is the burn under test, the ones before it become
// earlier sessions.
std::vector<std::string> two_sessions(GraveurDuProgrammeTest& t)
{
    return {t.photos(kLongFolder, 24, 3000), t.photos("Deuxième séance – Noël", 4, 3000)};
}

std::vector<std::string> three_sessions(GraveurDuProgrammeTest& t)
{
    // Two of these folders lie one level down. Only their last part is expected on the disc, so
    // "Scans" and "Séance 3 – Zoé" must not show up there.
    return {t.photos("Séance 1", 3, 3000), t.photos("Scans/" + kLongFolder, 5, 3000),
            t.photos("Séance 3 – Zoé/Tirages très soignés pour l'album de famille (format 13x18)", 2, 3000)};
}

// A first session, then twenty photos of 2.4 MB: more than the burner's cache, so the last one is read only
// once the burn has begun.
std::vector<std::string> big_film(GraveurDuProgrammeTest& t)
{
    return {t.photos("Avant", 1, 100), t.photos("Pellicule été", 20, kPhotoSize)};
}

std::string last_photo(GraveurDuProgrammeTest& t)
{
    // Must stay in step with big_film(): same folder name, and number 20 as the last of its twenty
    // photos.
    return t.folder.file("Pellicule été/Photo 20.jpg");
}

bool readable(const std::string& path)
{
    return std::ifstream(path).good();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogBurnTest,
    ::testing::Values(
        DialogCase{"LongAccentedNamesInTwoSessions", two_sessions, {}, "", {}},
        DialogCase{"NestedNamesInThreeSessions", three_sessions, {}, "", {}},
        DialogCase{"AFolderThatDoesNotExist",
                   [](GraveurDuProgrammeTest& t)
                   { return std::vector<std::string>{t.folder.file("Absent")}; },
                   {},
                   "Absent\" does not exist",
                   {}},
        DialogCase{"ARelativeFolder",
                   [](GraveurDuProgrammeTest& t)
                   {
                       t.photos("Pellicule été", 3, 3000);
                       // The returned name is relative, while the photos lie in the temporary
                       // folder. It resolves because the case's scope makes that folder the
                       // working one during the burn; the model is made and initialised before
                       // that.
                       return std::vector<std::string>{"Pellicule été"};
                   },
                   {},
                   "",
                   [](GraveurDuProgrammeTest& t)
                   { return std::make_shared<WorkingFolder>(t.folder.path()); }},
        DialogCase{
            "AWriteThatFails",
            [](GraveurDuProgrammeTest& t) {
                // The limit is worked out after "Avant" has been burnt: current image size plus
                // 1,000,000 bytes. The three photos of "Après" need 7,200,000, so the write starts
                // and then runs out of room partway.
                return std::vector<std::string>{t.photos("Avant", 1, 100), t.photos("Après", 3, kPhotoSize)};
            },
            {},
            // The write's own last word, which the burning libraries also print.
            "Burn run failed",
            [](GraveurDuProgrammeTest& t)
            { return std::make_shared<FileSizeLimit>(fs::file_size(t.image) + 1000 * 1000); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraveurDuProgrammeTest, ADiscAFewBlocksTooSmallAsksToManyDataAndWritesNothing)
{
    const std::string film = photos("Pellicule été", 6, 40000);
    // The image the dialog's writer makes of the folder, made here by the engine itself.
    CALL_GetDeviceCount();
    // From here to the deselection, the calls mirror what the dialog will burn: same folder, same
    // root name, same volume name. A difference could change the image size, and the limits below
    // are exact to the block.
    CALL_SelectDevice(0);
    CALL_ClearAll();
    CALL_CreateDir("", "Pellicule été");
    ASSERT_NE(CALL_InsertDir("/Pellicule été", film.c_str(), "*.*", 1, 0), 0);
    CALL_SetVolumeID("TQ4400");
    CALL_SetCacheSize(32);
    ASSERT_NE(CALL_Prepare(), 0);
    // This size becomes the drive's capacity in blocks: size - 3 must be refused, and exactly size
    // must be accepted, which pins the boundary from both sides.
    const unsigned long size = CALL_GetImageSize();
    // Leaves the engine empty and no device selected, so the dialog does not start from this
    // hand-made image.
    CALL_ClearAll();
    CALL_SelectDevice(255);

    {
        testsupport::ScopedEnv small(
            "TQ4400_BURN_DRIVES",
            burntest::pseudo_drive_setting(image, ",kind=CD-RW,blocks=" + std::to_string(size - 3)));
        auto model = make(7, {film}, "TQ4400");
        model->Init();
        box.queueAnswer(IDCANCEL); // "To many data for the media"
        model->Grave("TQ4400");
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // burn() is not used here: it waits for a result, and a cancelled burn leaves
        // RESULTAT_AUCUN, so it would run to its time limit. The return of the burn command is the
        // sign that the dialog has given up.
        while (std::chrono::steady_clock::now() < limit && !model->Donne_Commandes().grave)
        {
            if (model->Tic())
                model->Decide();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(model->Donne_Commandes().grave) << "given up, the operator may burn again";
        ASSERT_EQ(box.shown().size(), 1u);
        EXPECT_EQ(box.shown()[0].text, "To many data for the media");
        EXPECT_EQ(model->Donne_Resultat(), CSaveCDModele::RESULTAT_AUCUN);
        // The image may not exist at all, and file_size() would throw on a missing file, hence the
        // check first. A missing and an empty image both count as nothing written.
        EXPECT_EQ(fs::exists(image) ? fs::file_size(image) : 0u, 0u) << "nothing written";
    }

    // The smaller setting went out of scope above, so this one alone decides the capacity, now
    // exactly the size of the image.
    testsupport::ScopedEnv exact(
        "TQ4400_BURN_DRIVES",
        burntest::pseudo_drive_setting(image, ",kind=CD-RW,blocks=" + std::to_string(size)));
    box.clear();
    auto model = make(7, {film}, "TQ4400");
    model->Init();
    ASSERT_EQ(burn(*model), CSaveCDModele::RESULTAT_GRAVE) << model->Donne_RaisonEchec();
    EXPECT_EQ(burntest::read_disc_image(image).files.size(), 6u);
}

// The cases whose file changes under the burn: removed or truncated once the image is built.
struct ChangeCase
{
    const char* name;
    std::function<void(const std::string&)> change;
    const char* failure;
};

class DialogChangeTest : public GraveurDuProgrammeTest, public ::testing::WithParamInterface<ChangeCase>
{
};

TEST_P(DialogChangeTest, AFileChangedDuringTheBurnFailsItByNameAndClaimsNoSession)
{
    std::map<std::string, std::string> kept;
    const std::vector<std::string> folders = big_film(*this);
    {
        auto first = make(7, {folders[0]}, "SESSION");
        first->Init();
        ASSERT_EQ(burn(*first), CSaveCDModele::RESULTAT_GRAVE);
    }
    // Taken after the first session and before the burn under test, as the state the disc must
    // still have after a failure.
    kept = burntest::read_disc_image(image).files;
    box.clear();
    auto model = make(7, {folders[1]}, "TQ4400");
    model->Init();
    const std::string last = last_photo(*this);
    const auto result = burn(*model,
                             [&](int question)
                             {
                                 // The second question comes once the image is built, so the file
                                 // has been listed with its old state but, being last of
                                 // 48,000,000 bytes of photos, not yet read.
                                 if (question == 2)
                                     GetParam().change(last);
                             });
    std::error_code ignore;
    fs::permissions(last, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ignore);
    if (std::string(GetParam().name) == "MadeUnreadable" && readable(last))
    {
        // This process reads a file whatever its mode: the burn goes on with the photo whole.
        EXPECT_EQ(result, CSaveCDModele::RESULTAT_GRAVE) << model->Donne_RaisonEchec();
        EXPECT_TRUE(burntest::read_disc_image(image).files.at("/Pellicule été/Photo 20.jpg") ==
                    testsupport::read_file(last));
        return;
    }
    ASSERT_EQ(result, CSaveCDModele::RESULTAT_ECHEC);
    ASSERT_FALSE(box.shown().empty());
    EXPECT_NE(box.shown().back().text.find("Photo 20.jpg"), std::string::npos) << box.shown().back().text;
    EXPECT_NE(box.shown().back().text.find(GetParam().failure), std::string::npos) << box.shown().back().text;
    // The one session is the "Avant" burn made at the start of the test; a failed burn must not
    // add another.
    EXPECT_EQ(sessions(), 1) << "no session claimed";
    EXPECT_TRUE(burntest::read_disc_image(image).files == kept);
}

// Truncated leaves 1000 of the photo's 2,400,000 bytes: the file still opens, so the difference
// from its listed state is what has to be noticed. Removed leaves nothing to open, and the
// system's own message is expected.
INSTANTIATE_TEST_SUITE_P(
    Changes, DialogChangeTest,
    ::testing::Values(
        ChangeCase{"Removed", [](const std::string& f) { fs::remove(f); }, "No such file or directory"},
        ChangeCase{"Truncated", [](const std::string& f) { fs::resize_file(f, 1000); },
                   "changed since it was listed"},
        ChangeCase{"MadeUnreadable", [](const std::string& f) { fs::permissions(f, fs::perms::none); },
                   "Permission denied"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
