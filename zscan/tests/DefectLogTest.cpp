/*
 * Checks how the driver's log text becomes a defect count for each photo, both from strings
 * through ReadLines and from a folder through Counts. A count line names no photo and a saving
 * line carries only an index, so the pairing rests on their order: a count waits for the next
 * saving line and is used up by it. Two helpers build well-formed lines; the tests join them in
 * various orders or swap one for a malformed line, then compare the resulting map of photo index
 * to count.
 */
#include "DefectLog.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace
{

// Lines as the driver writes them, with their headers.
std::string LigneDuCompte(int n)
{
    // The literal is split before "fauts" because a hex escape takes in every hex digit that
    // follows: joined, the f and a would become part of \xA9.
    return "12:00:01 INFO  ScanDefere  [t2] SpkManager.cpp(277) SPK / trouv\xC3\xA9 " + std::to_string(n) +
           " d\xC3\xA9"
           "fauts\n";
}
std::string LigneDeSauvegarde(int index)
{
    // The photo index stands between the parenthesis and the slash; the 1 after the slash is the
    // same for every photo here.
    return "12:00:01 INFO  ScanTreat  [t2] TraitementScanThread.cpp(82) m_pManager->AjoutePhotoASauver(" +
           std::to_string(index) + "/1)\n";
}

TEST(DefectLog, EachCountGoesToThePhotoHandedToSavingAfterIt)
{
    struct Cas
    {
        const char* nom;
        std::string journal;
        std::map<int, int> attendus;
    };
    // In the failed removal case photo 1 is saved with no count waiting: the 3 already went to
    // photo 0, and the 5 comes later and goes to photo 2. A photo without a count is absent from
    // the map, whereas a count of 0 is an entry.
    const Cas cas[] = {
        {"in document order",
         LigneDuCompte(4) + LigneDeSauvegarde(0) + LigneDuCompte(0) + LigneDeSauvegarde(1) +
             LigneDuCompte(1) + LigneDeSauvegarde(2),
         {{0, 4}, {1, 0}, {2, 1}}},
        {"scanned from the last document",
         LigneDuCompte(7) + LigneDeSauvegarde(23) + LigneDuCompte(2) + LigneDeSauvegarde(22),
         {{22, 2}, {23, 7}}},
        {"a photo whose removal failed has no count",
         LigneDuCompte(3) + LigneDeSauvegarde(0) + LigneDeSauvegarde(1) + LigneDuCompte(5) +
             LigneDeSauvegarde(2),
         {{0, 3}, {2, 5}}},
        {"other lines between",
         LigneDuCompte(6) + "12:00:01 DEBUG x BuildBufJPG(a.jpg) : OK in 3 ms\n" + LigneDeSauvegarde(4),
         {{4, 6}}},
        {"a count whose photo is not saved yet", LigneDeSauvegarde(0) + LigneDuCompte(9), {}},
        {"no removal", LigneDeSauvegarde(0) + LigneDeSauvegarde(1), {}},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // A fresh map for each case, since ReadLines fills the one it is given.
        std::map<int, int> comptes;
        zscan::DefectLog::ReadLines(c.journal, comptes);
        EXPECT_EQ(comptes, c.attendus);
    }
}

// Each form of a line, read before or after a line that completes it: the count a count line gives to
// the photo saved after it, the photo a saving line gives the count before it.
TEST(DefectLog, OnlyTheDriversTwoLineFormsAreRead)
{
    const std::string prefixe = "12:00:01 INFO  ScanDefere  [t2] SpkManager.cpp(277) ";
    struct Forme
    {
        const char* nom;
        std::string ligne;
        // Empty when the line must be ignored. For count lines it holds the count, for saving
        // lines the photo index.
        std::optional<int> compte;
    };
    // The accented letters as the driver writes them, in UTF-8, and in Latin-1.
    const std::string e = "\xC3\xA9";
    // Kept as a string of its own so that the letters joined after it cannot run into the hex
    // escape.
    const std::string latin = "\xE9";
    // Adds the newline itself, so a text ending in \r makes a line that ends in CR LF.
    const auto ligne = [&](const std::string& texte) { return prefixe + texte + "\n"; };
    // The accepted forms show what may vary: the accents, and what follows the last word. The
    // spacing may not, one plain space on each side of the number. 99999999999 does not fit a
    // 32-bit int and is dropped rather than cut down.
    const Forme comptes[] = {
        {"the driver's line", LigneDuCompte(12), 12},
        {"its accents in Latin-1", ligne("SPK / trouv" + latin + " 12 d" + latin + "fauts"), 12},
        {"without accents", ligne("SPK / trouve 12 defauts"), 12},
        {"a line ending in CR LF", ligne("SPK / trouv" + e + " 3 d" + e + "fauts\r"), 3},
        {"text after the word", ligne("SPK / trouv" + e + " 3 d" + e + "fauts, 2 ms"), 3},
        {"a broken form, then the whole one on the same line",
         ligne("SPK / trouv" + e + " x SPK / trouv" + e + " 7 d" + e + "fauts"), 7},
        {"zero", LigneDuCompte(0), 0},
        {"a tab before the number", ligne("SPK / trouv" + e + "\t4 d" + e + "fauts"), std::nullopt},
        {"two spaces before the number", ligne("SPK / trouv" + e + "  4 d" + e + "fauts"), std::nullopt},
        {"no number", ligne("SPK / trouv" + e + " d" + e + "fauts"), std::nullopt},
        {"a negative number", ligne("SPK / trouv" + e + " -4 d" + e + "fauts"), std::nullopt},
        {"a number too large for a count", ligne("SPK / trouv" + e + " 99999999999 d" + e + "fauts"),
         std::nullopt},
        {"another word after the number", ligne("SPK / trouv" + e + " 4 erreurs"), std::nullopt},
        {"the word cut short", ligne("SPK / trouv" + e + " 4 d" + e + "fau"), std::nullopt},
        {"the line cut after the number", prefixe + "SPK / trouv" + e + " 4", std::nullopt},
        {"another module's line",
         "12:00:01 INFO  IDR  [t2] Remover.cpp(12) IDR / trouv" + e + " 4 d" + e + "fauts\n", std::nullopt},
        {"the error of a failed removal",
         ligne("Une erreur ezt survenue pendant le traitement SPK : 80000002"), std::nullopt},
    };
    for (const Forme& f : comptes)
    {
        SCOPED_TRACE(f.nom);
        std::map<int, int> lus;
        // The form cut after its number has no newline; without one added here, the saving line
        // would run on as part of the same line.
        zscan::DefectLog::ReadLines(f.ligne + (f.ligne.back() == '\n' ? "" : "\n") + LigneDeSauvegarde(0),
                                    lus);
        std::map<int, int> attendus;
        // A rejected count line leaves photo 0 out of the map altogether, which keeps it apart
        // from the "zero" form, where photo 0 is present with 0.
        if (f.compte)
            attendus[0] = *f.compte;
        EXPECT_EQ(lus, attendus);
    }

    const std::string traitement = "12:00:01 INFO  ScanTreat  [t2] TraitementScanThread.cpp(82) ";
    // The index must follow the parenthesis directly and end at the slash.
    const Forme sauvegardes[] = {
        {"the driver's line", LigneDeSauvegarde(3), 3},
        {"a large index", traitement + "m_pManager->AjoutePhotoASauver(1234/1)\n", 1234},
        {"no slash after the index", traitement + "m_pManager->AjoutePhotoASauver(3)\n", std::nullopt},
        {"no index", traitement + "m_pManager->AjoutePhotoASauver(/1)\n", std::nullopt},
        {"a space before the index", traitement + "m_pManager->AjoutePhotoASauver( 3/1)\n", std::nullopt},
        {"an index too large", traitement + "m_pManager->AjoutePhotoASauver(99999999999/1)\n", std::nullopt},
        {"another call", traitement + "m_pManager->RetirePhotoASauver(3/1)\n", std::nullopt},
    };
    for (const Forme& f : sauvegardes)
    {
        SCOPED_TRACE(f.nom);
        std::map<int, int> lus;
        // The count of 5 is already waiting when the form is read, so a recognised saving line
        // files it under its index and a rejected one leaves the map empty.
        zscan::DefectLog::ReadLines(LigneDuCompte(5) + f.ligne, lus);
        std::map<int, int> attendus;
        if (f.compte)
            attendus[*f.compte] = 5;
        EXPECT_EQ(lus, attendus);
    }
}

TEST(DefectLog, OnlyWhatTheLogsGainedSinceTheMarkIsRead)
{
    testsupport::TempFolder dossier("zscan_defectlog");
    const std::string ancien = (dossier.path() / "Tq4400dll_20261216_00001.log").string();
    testsupport::write_file(ancien, LigneDuCompte(8) + LigneDeSauvegarde(0));
    // Must be built between the two writes of the first log: what the folder holds now is old, and
    // photo 0 with its 8 defects must not show up in the counts.
    const zscan::DefectLog journal(dossier.path());
    // Rewrites the file with its old text unchanged in front, as if the driver had appended two
    // lines.
    testsupport::write_file(ancien, LigneDuCompte(8) + LigneDeSauvegarde(0) + LigneDuCompte(2) +
                                        LigneDeSauvegarde(1));
    // A log that appears after the mark counts from its first line.
    testsupport::write_file((dossier.path() / "Tq4400dll_20261216_00002.log").string(),
                            LigneDuCompte(1) + LigneDeSauvegarde(2));
    // Holds perfectly valid lines, yet photo 3 must stay out because the file is not one of the
    // driver's logs.
    testsupport::write_file((dossier.path() / "notes.txt").string(), LigneDuCompte(5) + LigneDeSauvegarde(3));
    EXPECT_EQ(journal.Counts(), (std::map<int, int>{{1, 2}, {2, 1}}));
}

TEST(DefectLog, OneDefectIsSaidInTheSingular)
{
    // 0 takes the plural, and 21 shows that the number itself must be 1, not just its last digit.
    const std::pair<int, const char*> cas[] = {{0, "0 defects removed"},
                                               {1, "1 defect removed"},
                                               {2, "2 defects removed"},
                                               {21, "21 defects removed"}};
    for (const auto& [nombre, texte] : cas)
        EXPECT_EQ(zscan::DefectsRemovedText(nombre), texte);
}

} // namespace
