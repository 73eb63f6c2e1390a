/*
 * Makes the file writers of a diagnostic test fail in chosen ways and checks what the page, the
 * log and the record then say. A refused writer returns false, puts a line on the page's log and
 * adds a note to the text shown, while the stored result, and so the record, stays as the
 * procedure set it. The cases go from single writer calls to a procedure registered for the
 * purpose, then to whole runs on the simulated scanner. The size limit is held in an inner block
 * round the writes alone, so that the checks after it read and list files without it.
 */
#include "BancBench.h"
#include "RayureBench.h"

#include "diag/IndexFichiersTests.h"
#include "measure/MeasureVector.h"
#include "rasterlib/Dib.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "testsupport/FileSizeLimit.h"
#include "testsupport/Files.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The files a test keeps beside its record (pictures, curves, dumps) on a disk that refuses them: each
// fault said once, after the result and on the log, the verdict the procedure's own, the earlier file whole.
namespace fichiers_non_gardes
{

namespace fs = std::filesystem;

using PlaceLimitee = testsupport::FileSizeLimit;

// 524288 bytes. What a case wants refused must be larger than this, while the record and the
// values' file of a whole run must fit under it.
constexpr rlim_t PLACE = 512 << 10;

// A picture no codec squeezes below the room left.
CDib* Bruit(int largeur, int hauteur)
{
    // The caller owns the picture: the tests here put it in a unique_ptr. At 24 bits a pixel takes
    // three bytes, hence the 3 * largeur below.
    auto* image = new CDib(largeur, hauteur, 24);
    // The fixed seed gives the same bytes at every run, so whether a picture passes the limit does
    // not vary from run to run.
    std::mt19937 hasard(7);
    for (int y = 0; y < hauteur; ++y)
    {
        // The address is asked for at each row, so the fill does not depend on how rows are stored
        // or padded.
        unsigned char* p = image->PixelPtrTopLeft(0, y);
        for (int x = 0; x < 3 * largeur; ++x)
            p[x] = static_cast<unsigned char>(hasard());
    }
    return image;
}

// Gives the names in a folder, sorted because a directory is listed in no set order. With the
// error code nothing is thrown: a missing folder, or a file standing in its place, gives an empty
// list, which the cases with a blocked folder rely on.
std::vector<std::string> Noms(const std::string& dossier)
{
    std::vector<std::string> noms;
    std::error_code erreur;
    for (fs::directory_iterator e(dossier, erreur), fin; !erreur && e != fin; e.increment(erreur))
        if (!platform::is_profile_lock(e->path())) // the program's, never the folder's contents
            noms.push_back(e->path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
}

// Picks the log lines that begin with "Not kept: " (rfind from position 0 matches a prefix only)
// and checks on the way that each has the failure colour. Callers compare the whole list, so a
// fault said twice fails as surely as one not said.
std::vector<std::string> LignesNonGardees(const RecordingDiagnosticInterface& page)
{
    std::vector<std::string> lignes;
    for (const RecordingDiagnosticInterface::LigneLog& ligne : page.log)
        if (ligne.texte.rfind("Not kept: ", 0) == 0)
        {
            EXPECT_EQ(ligne.couleur, CDiagnostic::COULEUR_ECHEC) << ligne.texte;
            lignes.push_back(ligne.texte);
        }
    return lignes;
}

// The test's line of the record file on disk.
std::string LigneEnregistree(const CDiagnostic& test)
{
    // The serial is fixed in the file name, so the bench must run under 07-12-0042. When no line
    // belongs to the test an empty string comes back, and the callers' search in it fails.
    for (const std::string& ligne :
         testsupport::split_lines(testsupport::read_file(test.GetResultFolder() + "Scanner_07-12-0042.txt")))
        if (test.EstLigneDuTest(ligne))
            return ligne;
    return {};
}

// Gives each test a fresh bench, a folder of its own for kept files, and a page whose graphs are
// noise. The noise matters to the whole run below: an ordinary curve could compress to less than
// PLACE and be kept.
class FichiersNonGardesTest : public ::testing::Test
{
  protected:
    FichiersNonGardesTest()
    {
        b.page.graph = [](int largeur, int hauteur) { return Bruit(largeur, hauteur); };
        // The final slash is part of the value: paths are made by adding a file name straight
        // after it.
        dossier = b.bench.r.File("kept/");
        fs::create_directories(dossier);
    }

    // The test shown on the page, its result set.
    CDiagnostic& Montre(int id)
    {
        // The page's "result" text is read for the test made current here, and the "OK" set below
        // is what the expected texts start with.
        b.bench.Manager().Affecte_TestCourant(id);
        CDiagnostic& test = b.Test(id);
        test.Affecte_Resultat("OK");
        return test;
    }

    BancBench b;
    std::string dossier;
};

// ---- each writer, each fault

enum class eEcriture
{
    Jpeg,
    Bmp,
    Texte,
    Ajout,
    Serie
};

// The states of the disk that the table below pairs with the writers; the switch in the test sets
// each one up before the write.
enum class eFaute
{
    FichierALaPlaceDuDossier, // a file stands where the folder should be
    DossierALaPlace,          // a folder stands where the file should be
    FichierLectureSeule,
    DisquePlein, // the device that is always full
    PlaceEpuisee,
};

// One row: a writer, the fault it meets, and in defaut the exact words expected both in brackets
// on the log and after "not kept: " on the page.
struct SCasFaute
{
    const char* nom;
    eEcriture ecriture;
    eFaute faute;
    const char* defaut;
};

// Runs each row in a numbered folder of its own: sets up the fault, notes the folder's names,
// calls the writer, then compares return value, earlier content, names, log, page and stored
// result. The Reset at the end of a row drops its note, so the next row starts with none.
TEST_F(FichiersNonGardesTest, EachWriterSaysTheFaultInPlainWordsAndLeavesTheEarlierFileWhole)
{
    const SCasFaute cas[] = {
        {"picture, its folder a file", eEcriture::Jpeg, eFaute::FichierALaPlaceDuDossier,
         "a file stands in place of its folder"},
        {"bitmap, its folder a file", eEcriture::Bmp, eFaute::FichierALaPlaceDuDossier,
         "a file stands in place of its folder"},
        {"text, a folder in its place", eEcriture::Texte, eFaute::DossierALaPlace,
         "a folder stands in its place"},
        {"added text, a folder in its place", eEcriture::Ajout, eFaute::DossierALaPlace,
         "a folder stands in its place"},
        {"picture, read-only", eEcriture::Jpeg, eFaute::FichierLectureSeule, "the file is read-only"},
        {"bitmap, read-only", eEcriture::Bmp, eFaute::FichierLectureSeule, "the file is read-only"},
        {"added text, read-only", eEcriture::Ajout, eFaute::FichierLectureSeule, "the file is read-only"},
        {"series, read-only", eEcriture::Serie, eFaute::FichierLectureSeule, "the file is read-only"},
        {"added text, the disk full", eEcriture::Ajout, eFaute::DisquePlein, "the disk is full"},
        {"picture, no room left", eEcriture::Jpeg, eFaute::PlaceEpuisee, "the disk is full"},
        {"bitmap, no room left", eEcriture::Bmp, eFaute::PlaceEpuisee, "the disk is full"},
        {"text, no room left", eEcriture::Texte, eFaute::PlaceEpuisee, "the disk is full"},
        {"added text, no room left", eEcriture::Ajout, eFaute::PlaceEpuisee, "the disk is full"},
        {"series, no room left", eEcriture::Serie, eFaute::PlaceEpuisee, "the disk is full"},
    };
    // 1200 x 1000 pixels of three bytes make 3600000 bytes, about seven times PLACE. As JPEG the
    // noise would have to shrink below 3.5 bits a pixel to fit.
    const std::unique_ptr<CDib> image(Bruit(1200, 1000));
    const std::string texte(3 * PLACE, 'x');
    CMeasureVector serie;
    serie.SetSize(300000);
    // Each value takes a line with three decimals, so at least the 6 bytes of "0.000" and its line
    // end: 300000 lines come to more than 1800000 bytes, over PLACE.
    for (int i = 0; i < serie.Donne_Nombre(); ++i)
        serie.SetValue(i, i * 1.5);
    const std::string avant = "earlier\n";
    int numero = 0;
    for (const SCasFaute& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // The device does not exist on every system. The row is left before numero is raised, so
        // the folder numbers stay without gaps.
        if (c.faute == eFaute::DisquePlein && !fs::exists("/dev/full"))
            continue;
        CDiagnostic& test = Montre(271);
        // The log is shared by all rows; emptied here, it can be compared below with exactly one
        // line.
        b.page.log.clear();
        const std::string sousDossier = dossier + std::to_string(++numero);
        std::string chemin = sousDossier + "/f" + std::to_string(numero) + ".out";
        std::string attendu; // what the file held before, and must still hold
        switch (c.faute)
        {
        case eFaute::FichierALaPlaceDuDossier:
            testsupport::write_file(sousDossier, "a file");
            break;
        case eFaute::DossierALaPlace:
            // Creates a folder at the full path of the file itself, its name "f3.out" for the
            // third row.
            fs::create_directories(chemin);
            break;
        case eFaute::FichierLectureSeule:
            // The assignment inside the call writes the earlier text and at the same time records
            // that it must still be there afterwards.
            testsupport::write_file(chemin, attendu = avant);
            // Only the file loses its write permission, not its folder. On POSIX a rename over it
            // would still succeed, so a writer that replaces files that way has to heed the file's
            // own mode.
            fs::permissions(chemin, fs::perms::owner_read | fs::perms::group_read);
            break;
        case eFaute::DisquePlein:
            fs::create_directories(sousDossier);
            // This device can be opened, but each write to it fails with ENOSPC. It holds no
            // earlier content, so attendu stays empty and the content check is passed over.
            chemin = "/dev/full";
            break;
        case eFaute::PlaceEpuisee:
            testsupport::write_file(chemin, attendu = avant);
            break;
        }
        // Taken after the set-up, so the list includes the earlier file. The same list afterwards
        // rules out a temporary file and also the index file that a successful write puts in the
        // folder.
        const std::vector<std::string> nomsAvant = Noms(sousDossier);
        // Starts as true so that a writer missing from the switch would fail the check below
        // instead of passing unseen.
        bool garde = true;
        {
            // Empty for the other faults. Where it is filled, it ends with this block, before the
            // folder is listed and the earlier file read.
            std::optional<PlaceLimitee> place;
            if (c.faute == eFaute::PlaceEpuisee)
                place.emplace(PLACE);
            switch (c.ecriture)
            {
            case eEcriture::Jpeg:
                garde = test.GardeJpeg(chemin, *image);
                break;
            case eEcriture::Bmp:
                garde = test.GardeBmp(chemin, *image);
                break;
            case eEcriture::Texte:
                garde = test.GardeTexte(chemin, texte, false);
                break;
            case eEcriture::Ajout:
                garde = test.GardeTexte(chemin, texte, true);
                break;
            case eEcriture::Serie:
                garde = test.GardeSerie(chemin, serie);
                break;
            }
        }
        EXPECT_FALSE(garde);
        if (!attendu.empty())
        {
            // Compared as a plain condition, so a failure does not print a content that may exceed
            // a megabyte.
            EXPECT_TRUE(testsupport::read_file(chemin) == attendu);
        }
        // Nothing half-written is left beside it.
        EXPECT_EQ(Noms(sousDossier), nomsAvant);
        EXPECT_EQ(LignesNonGardees(b.page),
                  std::vector<std::string>{"Not kept: " + chemin + " (" + c.defaut + ")"});
        // The page gives the file name alone where the log gives the full path: the first row
        // shows "OK; f1.out not kept: a file stands in place of its folder".
        EXPECT_EQ(b.page.texts["result"],
                  "OK; " + fs::path(chemin).filename().string() + " not kept: " + c.defaut);
        // The note belongs to the displayed text only; it must not enter the stored result, which
        // goes into the record.
        EXPECT_EQ(test.Donne_Resultat(), "OK");
        test.Reset();
        EXPECT_EQ(test.TexteResultatAffiche(), "");
    }
    // The trace keeps the system's own wording beside the plain words. The path is that of the
    // first row, so this check depends on that row staying first and using a blocked folder.
    EXPECT_TRUE(b.bench.r.Traced("#ERR ScanDiag   CFileStatus Status failed on " + dossier +
                                 "1/f1.out (All or part of the path is invalid.)"));
}

// The counterpart without faults: the same writers return true, and what they wrote is read back.
// It also fixes the meaning of the last argument of GardeTexte: true adds to the file, or creates
// it when absent, and false replaces all of it.
TEST_F(FichiersNonGardesTest, AFileKeptIsWholeAndAnAddedTextFollowsTheEarlierOne)
{
    CDiagnostic& test = Montre(271);
    const std::unique_ptr<CDib> image(Bruit(64, 48));
    ASSERT_TRUE(test.GardeBmp(dossier + "a.bmp", *image));
    CDib relue;
    ASSERT_TRUE(relue.ReadBMP((dossier + "a.bmp").c_str()));
    EXPECT_EQ(static_cast<int>(relue.Width()), 64);
    ASSERT_TRUE(test.GardeJpeg(dossier + "a.jpg", *image));
    EXPECT_GT(fs::file_size(dossier + "a.jpg"), 0u);
    ASSERT_TRUE(test.GardeTexte(dossier + "a.txt", "one\n", true));
    ASSERT_TRUE(test.GardeTexte(dossier + "a.txt", "two\n", true));
    EXPECT_EQ(testsupport::read_file(dossier + "a.txt"), "one\ntwo\n");
    ASSERT_TRUE(test.GardeTexte(dossier + "a.txt", "three\n", false));
    EXPECT_EQ(testsupport::read_file(dossier + "a.txt"), "three\n");
    CMeasureVector serie;
    serie.SetSize(2);
    serie.SetValue(0, 1.0);
    serie.SetValue(1, 2.25);
    ASSERT_TRUE(test.GardeSerie(dossier + "s.txt", serie));
    EXPECT_EQ(testsupport::read_file(dossier + "s.txt"), "1.000\n2.250\n");
    // Beside them, the folder's index names the test each goes with.
    EXPECT_EQ(Noms(dossier),
              (std::vector<std::string>{index_fichiers_tests::NOM, "a.bmp", "a.jpg", "a.txt", "s.txt"}));
    // No run takes place between the writes, so the files share one catalogue name and start time.
    // a.txt, written three times, still has a single entry.
    const index_fichiers_tests::SEntree run{test.Donne_NomCatalogue(), test.Donne_HeureDebut()};
    EXPECT_EQ(index_fichiers_tests::Lit(dossier),
              (std::map<std::string, index_fichiers_tests::SEntree>{
                  {"a.bmp", run}, {"a.jpg", run}, {"a.txt", run}, {"s.txt", run}}));
    EXPECT_TRUE(LignesNonGardees(b.page).empty());
    EXPECT_EQ(test.TexteResultatAffiche(), "OK");
}

// ---- through a run: once per fault, the verdict the procedure's, the record's result alone

TEST_F(FichiersNonGardesTest, ARunSaysEachFaultOnceAndItsRecordKeepsTheResultAlone)
{
    // A file bearing the folder's name makes each path below it fail with the same fault, whatever
    // the writer.
    const std::string bloque = dossier + "blocked";
    testsupport::write_file(bloque, "a file in the folder's place");
    const std::string lectureSeule = dossier + "r.bmp";
    testsupport::write_file(lectureSeule, "earlier");
    fs::permissions(lectureSeule, fs::perms::owner_read);
    const std::unique_ptr<CDib> image(Bruit(32, 32));
    // Captured by reference, so that clearing it later changes what the registered procedure does
    // at the second run.
    bool fautes = true;
    // The run of test 271 below goes through the procedure registered here under 77. The lambda
    // refers to locals of this test body, so it must not be run once the body has ended.
    b.bench.Manager().Donne_Procedures().Enregistre(77,
                                                    [&](CDiagnostic& test)
                                                    {
                                                        if (fautes)
                                                        {
                                                            test.GardeTexte(bloque + "/a.txt", "a", false);
                                                            test.GardeTexte(bloque + "/b.txt", "b", false);
                                                            // The second refusal of a.txt must not add to the
                                                            // count of files.
                                                            test.GardeTexte(bloque + "/a.txt", "a", true);
                                                            test.GardeBmp(lectureSeule, *image);
                                                        }
                                                        test.GardeTexte(dossier + "kept.txt", "kept", false);
                                                        test.Affecte_Resultat("OK");
                                                        test.SetStateAccepted(true);
                                                        // Lost after the verdict: still said.
                                                        if (fautes)
                                                            test.GardeJpeg(bloque + "/c.jpg", *image);
                                                    });
    b.bench.Manager().Affecte_TestCourant(271);
    CDiagnostic& test = b.Test(271);
    test.Run(b.bench.fenetre);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    EXPECT_EQ(
        LignesNonGardees(b.page),
        (std::vector<std::string>{"Not kept: " + bloque + "/a.txt (a file stands in place of its folder)",
                                  "Not kept: " + lectureSeule + " (the file is read-only)"}));
    // Notes are grouped by fault in the order met, and files are counted by name: a.txt, b.txt and
    // c.jpg give "a.txt and 2 more", though four writes were refused. c.jpg counts even though it
    // came after the verdict.
    EXPECT_EQ(b.page.texts["result"],
              "OK; a.txt and 2 more not kept: a file stands in place of its folder; r.bmp "
              "not kept: the file is read-only");
    EXPECT_EQ(testsupport::read_file(dossier + "kept.txt"), "kept");
    // The record was saved, with the result as the procedure gave it.
    EXPECT_TRUE(b.box.shown.empty());
    // Result and StartTime are neighbours in the line, so a note slipped in after "OK" would break
    // the match.
    EXPECT_NE(LigneEnregistree(test).find(";Accepted;OK;StartTime;"), std::string::npos)
        << LigneEnregistree(test);

    // The next run starts clean.
    fautes = false;
    // The files are still blocked, but the procedure no longer touches them. "OK" alone shows that
    // the notes of the first run were dropped.
    test.Run(b.bench.fenetre);
    EXPECT_EQ(b.page.texts["result"], "OK");
}

// While a batch is set as current on a test, a file that test cannot keep is noted on the batch as
// well. The id -1 ends the link.
TEST_F(FichiersNonGardesTest, ABatchShowsWhatItsTestsCouldNotKeep)
{
    CDiagnostic* batch = nullptr;
    // Takes the first batch of the catalogue instead of a fixed id, so the ids below 310 must all
    // be valid for Test.
    for (int id = 0; id < 310 && !batch; ++id)
        if (b.Test(id).IsBatch())
            batch = &b.Test(id);
    ASSERT_NE(batch, nullptr);
    CDiagnostic& test = Montre(271);
    test.Affecte_BatchCourant(batch->Donne_Id());
    const std::string bloque = dossier + "blocked";
    testsupport::write_file(bloque, "a file in the folder's place");
    EXPECT_FALSE(test.GardeTexte(bloque + "/a.txt", "a", false));
    test.Affecte_BatchCourant(-1);
    // The batch has no result of its own here, so its text starts with the note, without "OK; "
    // before it.
    EXPECT_EQ(batch->TexteResultatAffiche(), "a.txt not kept: a file stands in place of its folder");
    // Said once, on the log of the test that met it.
    EXPECT_EQ(LignesNonGardees(b.page).size(), 1u);
}

// ---- whole runs on the simulated scanner, the disk short of room

TEST_F(FichiersNonGardesTest, TheDumpIntensityGraphLostToAFullDiskIsSaidTheTestStillPasses)
{
    CDiagnostic& test = b.Test(271);
    b.bench.Manager().Affecte_TestCourant(271);
    {
        // The limit covers the whole run, the saving of the record included, and ends before the
        // checks.
        const PlaceLimitee place(PLACE);
        test.Run(b.bench.fenetre);
    }
    EXPECT_TRUE(test.IsAccepted());
    const std::string graphe = test.GetResultFileName("Debug Dump Intensity.jpg");
    EXPECT_FALSE(fs::exists(graphe));
    // This procedure leaves its result empty, so the note stands alone on the page and the record
    // below shows nothing between "Accepted;" and ";StartTime;".
    EXPECT_EQ(b.page.texts["result"], fs::path(graphe).filename().string() + " not kept: the disk is full");
    EXPECT_EQ(LignesNonGardees(b.page),
              std::vector<std::string>{"Not kept: " + graphe + " (the disk is full)"});
    // The values' file fitted, and the record too.
    bool valeurs = false;
    for (const std::string& nom : Noms(test.GetResultFolder()))
    {
        valeurs = valeurs || nom.find("_INTENSTY_") != std::string::npos;
        // A name with something after ".jpg", such as "x.jpg.1234.tmp", would be a temporary file
        // left by the refused write.
        EXPECT_EQ(nom.find(".jpg."), std::string::npos) << nom;
    }
    EXPECT_TRUE(valeurs);
    EXPECT_TRUE(b.box.shown.empty());
    EXPECT_NE(LigneEnregistree(test).find(";Accepted;;StartTime;"), std::string::npos)
        << LigneEnregistree(test);
}

// Unlike the lost graph, a file the sweep cannot write decides the verdict: the procedure rejects
// the test and names the full path in its result. The page then shows that result followed by the
// usual note.
TEST_F(FichiersNonGardesTest, TheCcdOffsetSweepWhoseFileCannotBeWrittenFailsAndSaysWhy)
{
    CDiagnostic& test = b.Test(288);
    // Must match the name the procedure builds, pixel count included; otherwise the folder created
    // here would block nothing.
    const std::string fichier = test.GetResultFolder() + "CANOffset_r4_p" +
                                std::to_string(b.bench.scanner->Donne_NbPixelsParLigne(4, 0)) + ".txt";
    fs::create_directories(fichier);
    b.bench.Manager().Affecte_TestCourant(288);
    test.Run(b.bench.fenetre);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL: cannot write " + fichier);
    EXPECT_EQ(b.page.texts["result"], "FAIL: cannot write " + fichier + "; " +
                                          fs::path(fichier).filename().string() +
                                          " not kept: a folder stands in its place");
}

// Covers a writer outside the Garde functions: the merge of the ten slide calibrations, slots 0 to
// 9, into one profile file. A read-only file must make it return false, keep its bytes and be
// named on the log.
TEST(FichiersNonGardesDiapo, TheSlideEncoderMergeThatCannotBeWrittenFailsAndSaysWhy)
{
    DiagBench bench("tec", false);
    bench.Serial();
    CDiagnostic& test = bench.Test(126);
    for (int slot = 0; slot < 10; ++slot)
        ASSERT_TRUE(test.SauveCalibrationDiapo(slot));
    // The file no longer holds what the merge gives: it has to be written.
    const std::string chemin = CheminDonneesDriver("CodMountedSlide.ini");
    ASSERT_TRUE(platform::profile_write(chemin, "CODEUR", "CODEUR_000", "123"));
    // Puts the changed value on disk before the content is read for comparison and the file made
    // read-only.
    platform::profile_flush(chemin);
    const std::string avant = testsupport::read_file(chemin);
    fs::permissions(chemin, fs::perms::owner_read | fs::perms::group_read);
    EXPECT_FALSE(test.FusionneCalibrationsDiapo());
    EXPECT_EQ(testsupport::read_file(chemin), avant);
    EXPECT_EQ(LignesNonGardees(bench.page),
              std::vector<std::string>{"Not kept: " + chemin + " (the file is read-only)"});
}

} // namespace fichiers_non_gardes

namespace fichiers_non_gardes_rayure
{

class RayurePlaceLimitee : public RayureRoute
{
};

// Runs the scratch test with a single iteration, where several bitmaps meet the same fault: one
// log line names the first, and the page counts the rest, "ScratchIR_00.bmp and 3 more" standing
// for four files.
TEST_F(RayurePlaceLimitee, TheScratchPicturesLostToAFullDiskAreSaidOnceTheVerdictStands)
{
    Constante(TEST_RAYURE_135, "NB_ITERATIONS", "1");
    const scannersim::FilmProfile film = Bande(Film("135-scratch-test"));
    bench.Test(TEST_RAYURE_135).Donne_Media().Affecte_NbVues(film.frames);
    // Declared outside the block because the test is examined after the limit has ended.
    CDiagnostic* test = nullptr;
    {
        // Room for the scanned photos and the record, none for the infrared bitmaps.
        const fichiers_non_gardes::PlaceLimitee place(fichiers_non_gardes::PLACE);
        test = &Lance(TEST_RAYURE_135, film);
    }
    EXPECT_TRUE(test->IsAccepted());
    EXPECT_EQ(test->Donne_Resultat(), "OK: No new scratch");
    EXPECT_EQ(bench.page.texts["result"],
              "OK: No new scratch; ScratchIR_00.bmp and 3 more not kept: the disk is full");
    EXPECT_EQ(fichiers_non_gardes::LignesNonGardees(bench.page),
              std::vector<std::string>{"Not kept: " + bench.r.File("Diagnostics/ScratchIR_00.bmp") +
                                       " (the disk is full)"});
    // The search finds the name anywhere, so a partial or temporary bitmap would be caught as well
    // as a finished one.
    for (const std::string& nom : fichiers_non_gardes::Noms(bench.r.File("Diagnostics")))
        EXPECT_EQ(nom.find("ScratchIR_"), std::string::npos) << nom;
    EXPECT_TRUE(Diagnostic("Scratch_0000.jpg"));
    // A record that could not be saved would bring up a message box; none shows that the record
    // fitted under the limit.
    EXPECT_TRUE(bench.r.Boxes().empty());
    EXPECT_NE(fichiers_non_gardes::LigneEnregistree(*test).find(";Accepted;OK: No new scratch;StartTime;"),
              std::string::npos);
}

} // namespace fichiers_non_gardes_rayure
