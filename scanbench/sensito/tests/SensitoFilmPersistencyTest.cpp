/*
 * Exercises the history store on a temporary folder: numbering, pruning, reloading and the CSV
 * export. The fixture helpers follow the order a measure uses: Prepare gives the record its index,
 * the values are filled in, then Sauve writes it and refuses any other index. Saving a control
 * strip also drops records and pictures no longer kept, and the tests then read the result back
 * through the store, the ini files, the export or the folder.
 */
#include "sensito/SensitoFilmPersistency.h"

#include "rasterlib/Dib.h"
#include "testsupport/TempFolder.h"
#include "toolbase/IniLecture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace SensitoFilm;

class SensitoFilmHistory : public ::testing::Test
{
  protected:
    // Only two limits are written; the export test relies on the others reading as 0. Initialise
    // comes before any other use of the store.
    SensitoFilmHistory()
    {
        historique = dossier.folder("History");
        constantes =
            dossier.write("SensitoFilm.cst", "[SEUIL_CRITERE]\nSEUIL_ACTION_DMIN=5\nSEUIL_CONTROL_DMAX=-9\n");
        store.Initialise(historique, constantes);
    }

    // A reference measured at 100 + n everywhere, corrected by 0.01 in blue.
    void SauveReference(int n)
    {
        CSensitoFilmReference reference(dossier.file("none.ini"), constantes);
        store.PrepareReference(reference);
        Densites d{};
        for (auto& p : d)
            p = {100.0 + n, 100.0 + n, 100.0 + n};
        // Blue alone is corrected, so an aim in blue differs from the measured density by 100 x
        // 0.01 = 1 while red and green stay equal to it.
        Densites c{};
        for (auto& p : c)
            p[CANAL_B] = 0.01;
        reference.Affecte_DensitesMesurees(d);
        reference.Affecte_Corrections(c);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(store.SauveReference(reference));
        Touch("Reference" + std::to_string(reference.Donne_Index()));
    }

    void SauveControle(int referenceId, const std::string& chimie = "Yes")
    {
        CSensitoFilmSensito controle(dossier.file("none.ini"), constantes);
        store.PrepareControle(controle);
        controle.Affecte_ReferenceId(referenceId);
        controle.Affecte_DateMesure("2026/12/13 10:00:00");
        controle.Affecte_DateTraitement("Unknown");
        controle.Affecte_NouvelleChimie(chimie);
        controle.Affecte_SurfaceTraitee(12);
        Densites d{};
        // A single non-zero density, so that the Hd row and green column can be recognised in the
        // export.
        d[PATCH_HD][CANAL_G] = 1.5;
        controle.Affecte_Densites(d);
        // The pictures exist before the record is saved, so the save already has files to prune
        // around.
        Touch("Sensito" + std::to_string(controle.Donne_Index()));
        ASSERT_TRUE(store.SauveControle(&controle));
    }

    // The two pictures a measure leaves in the history.
    void Touch(const std::string& base)
    {
        dossier.write("History/" + base + "-Id.bmp", "x");
        dossier.write("History/" + base + "-ControlZones.jpg", "x");
    }
    bool Pictures(const std::string& base) const
    {
        // True while either picture remains, so expecting false demands that both are gone.
        return std::filesystem::exists(historique + "/" + base + "-Id.bmp") ||
               std::filesystem::exists(historique + "/" + base + "-ControlZones.jpg");
    }

    std::vector<std::string> Csv() const
    {
        std::ifstream in(store.Donne_FichierExport());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // Declared first, therefore destroyed last: the folder outlives the store working in it.
    testsupport::TempFolder dossier{"sensito"};
    std::string historique;
    std::string constantes;
    CSensitoFilmPersistency store;
};

TEST_F(SensitoFilmHistory, AnEmptyHistoryCountsNothingAndHasNoReference)
{
    EXPECT_EQ(store.Donne_NbControles(), 0);
    EXPECT_EQ(store.Donne_NbReferences(), 0);
    EXPECT_EQ(store.Donne_PlusAncienControle(), -1);
    EXPECT_FALSE(store.ReferenceExiste());
    CSensitoFilmReference reference(dossier.file("none.ini"), constantes);
    EXPECT_EQ(store.ChargeDerniereReference(reference), -1);
    EXPECT_FALSE(store.ChargeDerniereReferenceAvecImage(&reference));
    EXPECT_FALSE(store.ChargeDerniereReferenceAvecImage(nullptr));
    EXPECT_EQ(store.Donne_Profondeur(), 11);
}

TEST_F(SensitoFilmHistory, AReferenceComesBackWithItsCorrectionsAimsAndPicture)
{
    SauveReference(0);
    SauveReference(7);
    EXPECT_EQ(store.Donne_NbReferences(), 2);
    // The aims are stored: measured + 100 x correction.
    CIniLecture ini(store.Donne_FichierReferences().c_str());
    // Reference 1 was measured at 107, and 107 + 100 x 0.01 gives 108.
    double aim = 0;
    ini.Donne(&aim, "DENSITY_Yellow_B", 0.0, "REFERENCE_1_AIM");
    EXPECT_DOUBLE_EQ(aim, 108.0);

    // Overwrites the one-byte file from Touch with a real bitmap, whose width of 4 is recognised
    // after loading.
    CDib picture(4, 3, 24);
    picture.WriteBMP((historique + "/Reference1-Id.bmp").c_str());
    CSensitoFilmReference reference(dossier.file("none.ini"), constantes);
    ASSERT_TRUE(store.ChargeDerniereReferenceAvecImage(&reference));
    EXPECT_EQ(reference.Donne_Index(), 1);
    EXPECT_DOUBLE_EQ(reference.Donne_DensitesMesurees()[PATCH_DMAX][CANAL_B], 107.0);
    EXPECT_DOUBLE_EQ(reference.Donne_Corrections()[PATCH_DMAX][CANAL_B], 0.01);
    ASSERT_NE(reference.Donne_ImageId(), nullptr);
    EXPECT_EQ(reference.Donne_ImageId()->Width(), 4);

    // Only the next free index is saved.
    reference.Affecte_Index(0);
    // Indices 0 and 1 are taken, so only 2 would be accepted.
    EXPECT_FALSE(store.SauveReference(reference));
}

TEST_F(SensitoFilmHistory, TheTwelfthStripRemovesTheOldestWithItsPictures)
{
    SauveReference(0);
    // Strips 0 to 10 fill the depth of 11 exactly, so nothing is removed yet.
    for (int n = 0; n < 11; ++n)
        SauveControle(0);
    EXPECT_EQ(store.Donne_PlusAncienControle(), 0);
    EXPECT_TRUE(Pictures("Sensito0"));
    SauveControle(0);
    EXPECT_EQ(store.Donne_PlusAncienControle(), 1);
    // The count follows the numbering, not what is kept: strip 0 is gone, yet the highest index 11
    // gives 12.
    EXPECT_EQ(store.Donne_NbControles(), 12);
    EXPECT_FALSE(Pictures("Sensito0"));
    EXPECT_TRUE(Pictures("Sensito1"));
    // The numbering goes on from the highest.
    CSensitoFilmSensito controle(dossier.file("none.ini"), constantes);
    store.PrepareControle(controle);
    EXPECT_EQ(controle.Donne_Index(), 12);
    // A strip out of turn is refused.
    controle.Affecte_Index(3);
    EXPECT_FALSE(store.SauveControle(&controle));
    EXPECT_FALSE(store.SauveControle(nullptr));
}

TEST_F(SensitoFilmHistory, AReferenceNobodyUsedGoesAtTheNextSave)
{
    SauveReference(0);
    SauveControle(0);
    SauveReference(1);
    // Reference 1 is also unused at this moment and still survives, so saving a reference prunes
    // nothing; the next control strip does.
    SauveReference(2);
    // A strip measured against reference 1: 2 was never used, 0 no longer is.
    SauveControle(1);
    EXPECT_FALSE(Pictures("Reference2"));
    EXPECT_TRUE(Pictures("Reference1"));
    // Strip 0 is still in the history and refers to reference 0, which keeps it.
    EXPECT_TRUE(Pictures("Reference0"));
    CSensitoFilmReference reference(dossier.file("none.ini"), constantes);
    EXPECT_FALSE(store.ChargeReference(2, reference));
    EXPECT_TRUE(store.ChargeReference(1, reference));
    EXPECT_EQ(store.Donne_NbReferences(), 2);
    EXPECT_TRUE(store.ReferenceUtilisee(0));
    EXPECT_FALSE(store.ReferenceUtilisee(2));
}

TEST_F(SensitoFilmHistory, TheExportListsLimitsThenEveryStripMarkingAReferenceChange)
{
    SauveReference(0);
    SauveControle(0);
    SauveControle(0);
    SauveReference(1);
    SauveControle(1, "No");
    const std::vector<std::string> lines = Csv();
    // Nine lines of limits and headings, then five patch rows for each of the three strips.
    ASSERT_EQ(lines.size(), 9u + 15u);
    EXPECT_EQ(lines[0], "Measurement limits");
    EXPECT_EQ(lines[2], "DMIN, 5, 0");
    EXPECT_EQ(lines[5], "DMAX, 0, -9");
    EXPECT_EQ(lines[8],
              ",Patch,R,G,B,Change,R,G,B,R,G,B,Measure,Processing,New Chemical,24 Exp.Equiv. Processed");
    // The first strip counts as a change. After it come the aims, 100 and in blue 100 + 1 = 101,
    // then the corrections and the strip's own data.
    EXPECT_EQ(lines[9],
              "CONTROL_STRIP_0,DMin,0.000000,0.000000,0.000000,YES,100.000000,100.000000,101.000000,"
              "0.000000,0.000000,0.010000,2026/12/13 10:00:00,Unknown,Yes,12");
    // Third patch row of strip 0 (9 + 2). The strip's name, change mark, dates and chemistry stand
    // only on its first row.
    EXPECT_EQ(lines[11], ",Hd,0.000000,1.500000,0.000000,,100.000000,100.000000,101.000000,0.000000,0.000000,"
                         "0.010000,,,,");
    // Strip 1 starts at 9 + 5 = 14 and keeps reference 0, hence NO; strip 2 starts at 19 with
    // reference 1, hence YES and a red aim of 101.
    EXPECT_EQ(lines[14].substr(0, 22), "CONTROL_STRIP_1,DMin,0");
    EXPECT_NE(lines[14].find(",NO,"), std::string::npos);
    EXPECT_NE(lines[19].find(",YES,101.000000,"), std::string::npos);
    EXPECT_NE(lines[19].find(",No,12"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(store.Donne_FichierExport() + ".tmp"));
}

TEST_F(SensitoFilmHistory, MissingKeysReadAsUnknownMinusOneAndZero)
{
    SauveReference(0);
    // A hand-written strip with a reference but nothing else, then one whose reference is gone.
    dossier.write("History/Sensitos.ini",
                  "[CONTROL_STRIP_0]\nREFERENCE_ID=0\n[CONTROL_STRIP_1]\nDENSITY_DMin_R=3\n");
    CSensitoFilmSensito controle(dossier.file("none.ini"), constantes);
    // The hand-written file ends at strip 1, so this one becomes strip 2.
    store.PrepareControle(controle);
    controle.Affecte_ReferenceId(0);
    ASSERT_TRUE(store.SauveControle(&controle));
    const std::vector<std::string> lines = Csv();
    // Three strips are stored but only 0 and 2 are exported, five rows each.
    ASSERT_EQ(lines.size(), 9u + 10u);
    const std::string fin = "0.010000,Unknown,Unknown,Unknown,0";
    // Guards the subtraction below, which would wrap around on a shorter line and make substr
    // throw.
    ASSERT_GE(lines[9].size(), fin.size());
    EXPECT_EQ(lines[9].substr(lines[9].size() - fin.size()), fin);
    // The strip without a reference adds nothing and leaves the change column to the next.
    EXPECT_EQ(lines[14].substr(0, 16), "CONTROL_STRIP_2,");
    // Strip 2 is compared with strip 0, the last one exported, and both use reference 0.
    EXPECT_NE(lines[14].find(",NO,"), std::string::npos);
}

} // namespace
