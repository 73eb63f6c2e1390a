#include "DefectLog.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

// Lines as the driver writes them, with their headers.
std::string LigneDuCompte(int n)
{
    return "12:00:01 INFO  ScanDefere  [t2] SpkManager.cpp(277) SPK / trouv\xC3\xA9 " + std::to_string(n) +
           " d\xC3\xA9"
           "fauts\n";
}
std::string LigneDeSauvegarde(int index)
{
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
        std::map<int, int> comptes;
        zscan::DefectLog::ReadLines(c.journal, comptes);
        EXPECT_EQ(comptes, c.attendus);
    }
}

TEST(DefectLog, OnlyWhatTheLogsGainedSinceTheMarkIsRead)
{
    testsupport::TempFolder dossier("zscan_defectlog");
    const std::string ancien = (dossier.path() / "Tq4400dll_20261216_00001.log").string();
    testsupport::write_file(ancien, LigneDuCompte(8) + LigneDeSauvegarde(0));
    const zscan::DefectLog journal(dossier.path());
    testsupport::write_file(ancien, LigneDuCompte(8) + LigneDeSauvegarde(0) + LigneDuCompte(2) +
                                        LigneDeSauvegarde(1));
    testsupport::write_file((dossier.path() / "Tq4400dll_20261216_00002.log").string(),
                            LigneDuCompte(1) + LigneDeSauvegarde(2));
    testsupport::write_file((dossier.path() / "notes.txt").string(), LigneDuCompte(5) + LigneDeSauvegarde(3));
    EXPECT_EQ(journal.Counts(), (std::map<int, int>{{1, 2}, {2, 1}}));
}

TEST(DefectLog, OneDefectIsSaidInTheSingular)
{
    const std::pair<int, const char*> cas[] = {{0, "0 defects removed"},
                                               {1, "1 defect removed"},
                                               {2, "2 defects removed"},
                                               {21, "21 defects removed"}};
    for (const auto& [nombre, texte] : cas)
        EXPECT_EQ(zscan::DefectsRemovedText(nombre), texte);
}

} // namespace
