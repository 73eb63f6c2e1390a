/*
 * Drives CAnalyseEyeTech against a test engine that logs the calls it receives, and compares those
 * log lines, the files on disk and the rendered pixels with expected values. A bench builds a
 * folder of constants and settings, from which a module is initialised and started directly or
 * through CAnalysisManager. Images then follow the working order: open an order, open a film, add
 * images, run the analysis, ask for statuses, render, close the order, stop. Pixel codes derive
 * from their coordinates, so a swapped channel, row or column shows up as a wrong value. Other
 * tests force a failure or remove a file and check which operation reports it.
 */
#include "AnalyseFixtures.h"
#include "ControlePartenaires.h"

#include "autobalance/AnalyseEyeTech.h"

#include "platform/clock.h"
#include "platform/memory_message_box.h"
#include "platform/paths.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using fixtures::DossierAnalyse;
using fixtures::Prescan;
using fixtures::Scan16;
using fixtures::Sortie24;
using MessagesInstalles = platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box>;

// The middle setting with a distinct value per key and no "FoggedPartCriteria"; the
// low and strong ones hold one value each.
const char* const CONSTANTES = "[SettingsLow]\nContrast=7\n"
                               "[SettingsMiddle]\n"
                               "BalanceUnderCyan=0.11\nBalanceUnderMagenta=0.12\nBalanceUnderYellow=0.13\n"
                               "BalanceNormalCyan=0.21\nBalanceNormalMagenta=0.22\nBalanceNormalYellow=0.23\n"
                               "BalanceOverCyan=0.31\nBalanceOverMagenta=0.32\nBalanceOverYellow=0.33\n"
                               "Contrast=1.1\nContrastUnder=1.2\nSaturation=1.3\nDensityPlus=1.4\n"
                               "DensityMinus=1.5\nTungsten=1.6\nHighlightsRegions=1.7\nShadowRegions=1.8\n"
                               "DensityCalculation=1.9\nColorCalculation=2.1\nLowContrastCriteria=2.2\n"
                               "UnderExpositionCriteria=2.3\nOverExpositionCriteria=2.4\nFogFirst=2.6\n"
                               "[SettingsStrong]\nContrast=9\n";

// The whole vector is compared, so the order of the calls counts as much as their values: the
// under, normal and over balances first, the skip parameters last. The fourth skip value, -0.5, is
// what a constants file without "FoggedPartCriteria" gives; the other values come straight from
// the middle section.
const std::vector<std::string> REGLAGES_MIDDLE = {
    "isSetBalanceUnder 0.11 0.12 0.13",
    "isSetBalanceNormal 0.21 0.22 0.23",
    "isSetBalanceOver 0.31 0.32 0.33",
    "isSetContrastUnder 1.2",
    "isSetContrast 1.1",
    "isSetSaturation 1.3",
    "isSetDensityPlusCorrection 1.4",
    "isSetDensityMinusCorrection 1.5",
    "isSetTungstenCorrection 1.6",
    "isSetHighlightCorrection 1.7",
    "isSetShadowCorrection 1.8",
    "isSetDensityCalculation 1.9",
    "isSetColorCalculation 2.1",
    "isSetSkipParameters 2.2 2.3 2.4 -0.5 2.6",
};

// A folder of analysis constants with the three look-up files, a virtual clock (the
// engine's stop pauses a second) and the stand-in's control file.
struct BancEyeTech
{
    // Declared before the object that installs it: members are built in this order and destroyed
    // in reverse, so the installation ends while the clock still exists. The message box and its
    // installer below depend on the same order.
    platform::VirtualClock horloge;
    platform::ScopedClock horlogeInstallee{horloge};
    platform::MemoryMessageBox messages;
    MessagesInstalles installes{&messages};
    // Reads back the engine's log by line label, empties it, and can force an entry point to
    // return a chosen value.
    partners_test::Controle controle;
    DossierAnalyse dossier;

    // Each look-up file contains just the name of its setting, so the content found in
    // EyeTech4Corvane.lut tells which of the three was copied there.
    BancEyeTech()
    {
        dossier.ecrit("EyeTechSettings.cst", CONSTANTES);
        for (const char* nom : {"Low", "Middle", "Strong"})
            dossier.ecrit(std::string("EyeTech4Corvane") + nom + ".lut", nom);
    }

    // Builds the initialisation record for tests that use the module without the manager. With
    // false, the path of the constants file stays zeroed by the value initialisation, while the
    // constants folder is still given: this tells "no constants file" apart from "file with
    // missing keys".
    SParamInitLib record(bool constantes = true) const
    {
        SParamInitLib init{};
        if (constantes)
            std::strcpy(init.EyeTechConstantes, (dossier.constantes + "/EyeTechSettings.cst").c_str());
        std::strcpy(init.EyeTechSettings, (dossier.parametres + "/EyeTechSettings.ini").c_str());
        std::strcpy(init.DossierConstantes, dossier.constantes.c_str());
        // The manager test expects these same two numbers in the engine's memory configuration
        // call, so a module initialised from this record starts from the same values as one run by
        // the manager.
        init.Valeur96 = 96;
        init.Valeur128 = 128;
        return init;
    }
    // Returns the content of the look-up file at the place the engine uses. The test without a
    // constants path expects an empty string here, because nothing was copied.
    std::string lutEnPlace() const
    {
        return testsupport::read_file(dossier.constantes + "/EyeTech4Corvane.lut");
    }
};

// A prescan whose codes follow the pixel's place: red 100 x, green 100 y, blue 1023 - 50 (x + y).
Prescan prescanCode(int width, int height)
{
    Prescan prescan(width, height, 0, 0, 0);
    // Paints one pixel at a time, the end coordinates being exclusive. The formulas only suit tiny
    // images: x and y must stay at 10 or less for 100 x to remain under 1024, and x + y at 20 or
    // less for blue not to go negative.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            prescan.peint(x, y, x + 1, y + 1, 100 * x, 100 * y, 1023 - 50 * (x + y));
    return prescan;
}

// The same codes as 12-bit scan samples.
Scan16 scanCode(int width, int height)
{
    Scan16 scan(width, height, 0, 0, 0);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // A sample is four times the code, and the 3 added here and the 1 added to green fill
            // the two low bits. They must have no effect: x = 1 gives 403, which has to render
            // like prescan code 100, since both renderings are checked by the same function.
            scan.plan(0, x, y) = static_cast<std::uint16_t>(4 * 100 * x + 3);
            scan.plan(1, x, y) = static_cast<std::uint16_t>(4 * 100 * y + 1);
            scan.plan(2, x, y) = static_cast<std::uint16_t>(4 * (1023 - 50 * (x + y)));
        }
    }
    return scan;
}

// What the stand-in renders, turned into a bitmap: memory row r is picture row height - 1 - r,
// blue, green, red, each the engine value of the code / 64.
void verifieRendu(const Sortie24& sortie, int width, int height)
{
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Engine values end at 16380, so a shift by 6 brings them into a byte: 16380 gives
            // 255. For picture pixel 0,0 the expected triple is 255 (blue code 1023), 60 (green
            // 3892) and 70 (red 4504).
            const std::vector<int> attendu{CAnalyseEyeTech::TableCode(2)[1023 - 50 * (x + y)] >> 6,
                                           CAnalyseEyeTech::TableCode(1)[100 * y] >> 6,
                                           CAnalyseEyeTech::TableCode(0)[100 * x] >> 6};
            // The row is mirrored: in a picture of height 3, picture row 0 is looked up in bitmap
            // row 2.
            EXPECT_EQ(sortie.pixel(x, height - 1 - y), attendu) << "pixel " << x << "," << y;
        }
    }
}

// Checks the start, the slope and the ceiling of the three tables. Each channel has its own value
// at code 0 but the same slope, 4096 per 300 codes: 4504 to 8600 for red, 3892 to 5940 over 150
// for green, 3276 to 11468 over 600 for blue.
TEST(AnalyseEyeTech, CodeTablesHoldTheEnginesValues)
{
    EXPECT_EQ(CAnalyseEyeTech::TableCode(0)[0], 4504);
    EXPECT_EQ(CAnalyseEyeTech::TableCode(1)[0], 3892);
    EXPECT_EQ(CAnalyseEyeTech::TableCode(2)[0], 3276);
    EXPECT_EQ(CAnalyseEyeTech::TableCode(0)[1], 4520);
    EXPECT_EQ(CAnalyseEyeTech::TableCode(0)[300], 8600);
    EXPECT_EQ(CAnalyseEyeTech::TableCode(1)[150], 5940);
    EXPECT_EQ(CAnalyseEyeTech::TableCode(2)[600], 11468);
    // From code 1000 on, every channel has reached the ceiling of 16380, even blue, which starts
    // lowest: 3276 + 1000 x 4096 / 300 is about 16929. The loop runs to the end of the table so
    // that codes past 1023 are covered too.
    for (int c = 0; c < 3; ++c)
        for (int i = 1000; i < CAnalyseEyeTech::TAILLE_TABLE; ++i)
            ASSERT_EQ(CAnalyseEyeTech::TableCode(c)[i], 16380) << c << " " << i;
}

// A whole film through the analysis manager, against the stand-in engine.
TEST(AnalyseEyeTech, AFilmThroughTheManagerReachesTheEngineAndComesBackRendered)
{
    BancEyeTech banc;
    // Written before Init, which is given this folder. The entries at 1 are what sends the 135
    // negative order opened below to this engine.
    banc.dossier.ecrit("AutoBalance.cst", "[FilmType0]\nMediaType0=1\nMediaType1=0\nMediaType2=0\n"
                                          "[FilmType1]\nMediaType0=1\nMediaType2=0\n");
    CAnalysisManager manager;
    CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
    ASSERT_TRUE(manager.Init(banc.dossier.constantes, banc.dossier.parametres));
    ASSERT_TRUE(manager.IsAnalysisAvailable(analyse::EYETECH));
    ASSERT_TRUE(g.Start());
    EXPECT_EQ(banc.lutEnPlace(), "Middle") << "no DefaultSettings: the middle setting";
    // The line above looks at the file on disk; this one looks at what the engine itself logged,
    // so the right file must have been there when the engine needed it.
    EXPECT_EQ(banc.controle.lignes("lut"), std::vector<std::string>{"lut Middle"});
    EXPECT_EQ(banc.controle.lignes("isSet"), REGLAGES_MIDDLE);
    EXPECT_EQ(banc.controle.lignes("isConfig"),
              (std::vector<std::string>{"isConfigWorkingDirectory " + banc.dossier.constantes,
                                        "isConfigMemoryManagement 96 128"}));

    SParamOuvreOrdre ordre{analyse::DOC_135, analyse::MEDIA_NEGATIF, 0};
    ASSERT_TRUE(g.OuvreOrdre(&ordre));
    SParamOuvreFilm film{};
    film.DensiteMin[0] = 100;
    film.DensiteMin[1] = 200;
    film.DensiteMin[2] = 300;
    film.CodeFilm1 = 42;
    ASSERT_TRUE(g.OuvreFilm(&film));
    // The film's minimum densities are sent as engine values, each through its own channel's
    // table: 100 in red becomes 5868, 200 in green 6620, 300 in blue 7372. The film code 42 passes
    // unchanged.
    EXPECT_EQ(banc.controle.lignes("isOpen"),
              (std::vector<std::string>{"isOpenOrder 0", "isOpenStrip 5868 6620 7372 42"}));

    // Codes at the ends of the tables, padded engine lines, several blocks.
    Prescan codes(3, 2, 0, 0, 0);
    codes.peint(1, 0, 2, 1, 1000, 1023, 4095);
    codes.peint(2, 0, 3, 1, 300, 150, 600);
    // 0x800 is 2048, beyond the 1023 of a 10-bit code. It must read as the ceiling 16380 in the
    // blue plane, as 4095 does above.
    codes.peint(0, 1, 1, 2, 1023, 0, 0x800);
    codes.peint(1, 1, 2, 2, 0, 1000, 1000);
    codes.peint(2, 1, 3, 2, 1, 1, 1);
    // A uniform frame, on which the engine reports no photo; it serves the second status check
    // below.
    Prescan plat(3, 2, 500, 500, 500);
    Prescan image = prescanCode(4, 3);
    Prescan portrait = prescanCode(3, 4);
    SParamAjoutephoto ajout{};
    // The order of this list fixes the indexes used below: codes is 0, plat 1, image 2 and
    // portrait 3. The engine counts from 1, so index 0 is logged as "planes 1" and index 2 is
    // rendered as image 3.
    for (Prescan* p : {&codes, &plat, &image, &portrait})
        ASSERT_TRUE(g.AjouteImage(p->descripteur(), &ajout));
    // One group per channel, red, green, blue, each row after row without the padding of the
    // engine's lines. The third pixel, codes 300, 150 and 600, is the third value of each group:
    // 8600, 5940 and 11468.
    EXPECT_EQ(
        banc.controle.lignes("planes 1"),
        std::vector<std::string>{"planes 1 | 4504 16380 8600 16380 4504 4520 | 3892 16380 5940 3892 16380 "
                                 "3904 | 3276 16380 11468 16380 16380 3292"});
    EXPECT_GT(banc.controle.lignes("isAllocateImageBuffer").size(), 0u);
    SParamFermeFilm ferme{};
    ASSERT_TRUE(g.FermeFilm(&ferme));
    SParamLanceAnalyse lance{true, false};
    ASSERT_TRUE(g.LanceAnalyse(&lance));

    SInfosStatusPhoto status{};
    ASSERT_TRUE(g.DonneStatusPhoto(0, &status));
    EXPECT_TRUE(status.bPhoto);
    EXPECT_EQ(status.Valeur, -1);
    // The call itself succeeds for a frame without a photo; only bPhoto tells the difference.
    ASSERT_TRUE(g.DonneStatusPhoto(1, &status));
    EXPECT_FALSE(status.bPhoto) << "the engine found no photo on a flat frame";

    // Five distinct values, so that the log can show them arriving in order. The module keeps them
    // for image 2, and the scan rendering further down must send them again.
    SParamRenderPrescan rendu{true, {0.5, 1.5, 2.5, 3.5, 4.5}};
    Sortie24 sortie(4, 3);
    ASSERT_TRUE(g.LanceRenderPrescan(2, &rendu, &sortie.image));
    verifieRendu(sortie, 4, 3);
    // Taller than wide, so that an exchange of width and height, or a wrong line step, cannot go
    // unnoticed.
    Sortie24 sortiePortrait(3, 4);
    ASSERT_TRUE(g.LanceRenderPrescan(3, &rendu, &sortiePortrait.image));
    verifieRendu(sortiePortrait, 3, 4);
    // One row fewer than the 4 by 3 prescan: an output of another size is refused.
    Sortie24 mauvaiseTaille(4, 2);
    EXPECT_FALSE(g.LanceRenderPrescan(2, &rendu, &mauvaiseTaille.image));
    EXPECT_FALSE(g.LanceRenderPrescan(4, &rendu, &sortie.image)) << "index past the images";

    Scan16 scan = scanCode(4, 3);
    Sortie24 sortieScan(4, 3);
    SParamRenderScan paramScan{};
    // Clears the earlier prescan renderings from the log, so that the two isRenderImage lines
    // counted below can only come from the two scans.
    banc.controle.videJournal();
    ASSERT_TRUE(g.LanceRenderScan(2, &scan.image, &paramScan, &sortieScan.image, nullptr));
    verifieRendu(sortieScan, 4, 3);
    Scan16 petitScan = scanCode(3, 2);
    Sortie24 petiteSortie(3, 2);
    // Index 0 is the 3 by 2 image, never rendered as a prescan. Only the parameters sent for it
    // are checked, not its pixels.
    ASSERT_TRUE(g.LanceRenderScan(0, &petitScan.image, &paramScan, &petiteSortie.image, nullptr));
    const auto rendus = banc.controle.lignes("isRenderImage");
    ASSERT_EQ(rendus.size(), 2u);
    EXPECT_EQ(rendus[0], "isRenderImage 0 3 0.5 1.5 2.5 3.5 4.5") << "the values of its prescan rendering";
    EXPECT_EQ(rendus[1], "isRenderImage 0 1 0 0 0 0 0") << "never rendered: zeros";
    EXPECT_EQ(banc.controle.lignes("isReleaseImageBuffer").size(), 2u) << "each scan buffer given back";

    ASSERT_TRUE(g.FermeOrdre());
    EXPECT_EQ(banc.controle.lignes("isCloseOrder"), std::vector<std::string>{"isCloseOrder"});
    ASSERT_TRUE(g.Stop());
    EXPECT_EQ(banc.controle.lignes("isUninitialize"), std::vector<std::string>{"isUninitialize"});
    ASSERT_TRUE(g.UnInit());
    // Read with a default of -1, so that a missing key cannot pass for the expected 2. The bench
    // wrote no settings file, hence a 2 found here was written during the run.
    int choisi = 0;
    CIni::StaticDonne(choisi, "DefaultSettings", -1, "General",
                      (banc.dossier.parametres + "/EyeTechSettings.ini").c_str());
    EXPECT_EQ(choisi, 2) << "the selected setting written back";
    ASSERT_TRUE(manager.UnInit());
}

// One starting state of the folder and the look-up content expected after Start. A null pointer
// leaves the corresponding preparation out.
struct SelectionCas
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* nom;
    const char* reglage; // "DefaultSettings" of the settings file, null: missing
    // Name of a look-up file deleted before the module starts, null when all three stay.
    const char* lutAbsente;
    const char* lutDossier; // a folder in the file's place: the copy fails
    // Content expected both on disk and in the engine's log; "Old" means that the file already in
    // place was kept.
    const char* attendu;
};

class SelectionLut : public ::testing::TestWithParam<SelectionCas>
{
};

// The look-up file of the selected setting replaces the one in place before the engine starts.
TEST_P(SelectionLut, TheSelectedLookUpFileIsPutInPlace)
{
    const SelectionCas& cas = GetParam();
    BancEyeTech banc;
    // A content that none of the three settings has, so that a file left alone can be told from a
    // replaced one.
    banc.dossier.ecrit("EyeTech4Corvane.lut", "Old");
    if (cas.reglage)
        testsupport::write_file(banc.dossier.parametres + "/EyeTechSettings.ini",
                                std::string("[General]\nDefaultSettings=") + cas.reglage + "\n");
    if (cas.lutAbsente)
        std::filesystem::remove(banc.dossier.constantes + "/" + cas.lutAbsente);
    if (cas.lutDossier)
    {
        // The file has to go first, as a directory cannot be created under a name that a file
        // already holds.
        std::filesystem::remove(banc.dossier.constantes + "/" + cas.lutDossier);
        std::filesystem::create_directory(banc.dossier.constantes + "/" + cas.lutDossier);
    }
    CAnalyseEyeTech module;
    const SParamInitLib init = banc.record();
    ASSERT_TRUE(module.Init(&init));
    ASSERT_TRUE(module.Start());
    EXPECT_EQ(banc.lutEnPlace(), cas.attendu);
    EXPECT_EQ(banc.controle.lignes("lut"), std::vector<std::string>{std::string("lut ") + cas.attendu});
    EXPECT_TRUE(module.Stop());
}

// Values 1, 2 and 3 select low, middle and strong, and a missing value counts as 2. Another value,
// a missing source or a failed copy leaves "Old" in place, and Start still succeeds in each of
// these cases.
INSTANTIATE_TEST_SUITE_P(Cas, SelectionLut,
                         ::testing::Values(SelectionCas{"Low", "1", nullptr, nullptr, "Low"},
                                           SelectionCas{"Middle", "2", nullptr, nullptr, "Middle"},
                                           SelectionCas{"Strong", "3", nullptr, nullptr, "Strong"},
                                           SelectionCas{"Missing", nullptr, nullptr, nullptr, "Middle"},
                                           SelectionCas{"OtherValueCopiesNothing", "7", nullptr, nullptr,
                                                        "Old"},
                                           SelectionCas{"MissingFileChangesNothing", "3",
                                                        "EyeTech4CorvaneStrong.lut", nullptr, "Old"},
                                           SelectionCas{"FailedCopyKeepsThePrevious", "1", nullptr,
                                                        "EyeTech4CorvaneLow.lut", "Old"}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Compares two origins of the defaults: a file that lacks the keys gives -0.5 as the fourth skip
// parameter, no file at all gives -0.3. Each half has its own block, so the first bench and its
// installed services are gone before the second is built.
TEST(AnalyseEyeTech, TheSelectedSettingIsSentWholeAndFoggedPartDependsOnItsSource)
{
    {
        BancEyeTech banc;
        testsupport::write_file(banc.dossier.parametres + "/EyeTechSettings.ini",
                                "[General]\nDefaultSettings=3\n");
        CAnalyseEyeTech module;
        const SParamInitLib init = banc.record();
        ASSERT_TRUE(module.Init(&init));
        ASSERT_TRUE(module.Start());
        // The space at the end of the filter keeps the isSetContrastUnder line out of the result.
        EXPECT_EQ(banc.controle.lignes("isSetContrast "), std::vector<std::string>{"isSetContrast 9"});
        EXPECT_EQ(banc.controle.lignes("isSetSkipParameters"),
                  std::vector<std::string>{"isSetSkipParameters 0.5 0.5 0.5 -0.5 0"})
            << "keys missing from the file take the file defaults";
        EXPECT_TRUE(module.Stop());
    }
    {
        BancEyeTech banc;
        CAnalyseEyeTech module;
        const SParamInitLib init = banc.record(false);
        ASSERT_TRUE(module.Init(&init));
        ASSERT_TRUE(module.Start());
        EXPECT_EQ(banc.controle.lignes("isSetSkipParameters"),
                  std::vector<std::string>{"isSetSkipParameters 0.5 0.5 0.5 -0.3 0"})
            << "no constants path: the constructed values";
        EXPECT_EQ(banc.controle.lignes("isSetTungstenCorrection"),
                  std::vector<std::string>{"isSetTungstenCorrection -0.5"});
        EXPECT_EQ(banc.lutEnPlace(), "") << "nothing copied";
        EXPECT_TRUE(module.Stop());
    }
}

TEST(AnalyseEyeTech, AFailingSettingStopsTheSendingButNotTheStart)
{
    BancEyeTech banc;
    // Makes the entry point return 0, which the module takes as a failure.
    banc.controle.force("isSetSaturation", 0);
    CAnalyseEyeTech module;
    const SParamInitLib init = banc.record();
    ASSERT_TRUE(module.Init(&init));
    EXPECT_TRUE(module.Start());
    const auto envoyes = banc.controle.lignes("isSet");
    // Three balances, the contrast for under-exposure, the contrast, then the saturation that
    // fails: six calls are logged and the remaining eight are never made.
    ASSERT_EQ(envoyes.size(), 6u);
    EXPECT_EQ(envoyes.back(), "isSetSaturation 1.3");
    EXPECT_TRUE(module.Stop());
}

TEST(AnalyseEyeTech, OrdersByDocumentType)
{
    BancEyeTech banc;
    CAnalyseEyeTech module;
    const SParamInitLib init = banc.record();
    ASSERT_TRUE(module.Init(&init));
    ASSERT_TRUE(module.Start());
    // Each document type with the number the engine must receive: 1 is passed as 1, while 0 and 2
    // both open an order of type 0.
    const std::pair<int, const char*> cas[] = {
        {0, "isOpenOrder 0"}, {1, "isOpenOrder 1"}, {2, "isOpenOrder 0"}};
    for (const auto& [document, appel] : cas)
    {
        banc.controle.videJournal();
        SParamOuvreOrdre ordre{document, analyse::MEDIA_NEGATIF, 0};
        EXPECT_TRUE(module.OuvreOrdre(&ordre));
        EXPECT_EQ(banc.controle.lignes("isOpenOrder"), std::vector<std::string>{appel});
        EXPECT_TRUE(module.FermeOrdre());
    }
    // Without this, the calls of the loop above would still be in the log and the check for an
    // empty one would fail.
    banc.controle.videJournal();
    SParamOuvreOrdre diapo{analyse::DOC_DIAPO, analyse::MEDIA_POSITIF, 0};
    EXPECT_FALSE(module.OuvreOrdre(&diapo));
    EXPECT_TRUE(banc.controle.journal().empty()) << "refused without an engine call";
    EXPECT_TRUE(module.Stop());
    // A stopped module starts again with its engine configured as before.
    banc.controle.videJournal();
    // Started again without a second Init: what Init recorded has to survive Stop.
    ASSERT_TRUE(module.Start());
    EXPECT_EQ(banc.controle.lignes("lut"), std::vector<std::string>{"lut Middle"});
    EXPECT_TRUE(module.Stop());
}

// The operations in the order a host calls them. The steps run in the order of the list in the
// test; the numeric value is only printed when an earlier step fails.
enum class Etape
{
    Init,
    Start,
    OuvreOrdre,
    OuvreFilm,
    AjouteImage,
    LanceAnalyse,
    StatusPhoto,
    RenduPrescan,
    RenduScan,
    FermeOrdre,
    Fin,
};

// An entry point of the engine and the first operation that needs it. Should the module start
// using that entry point earlier, the case fails at the earlier step and has to be moved.
struct EchecCas
{
    const char* point;
    Etape etape;
};

class EchecMoteur : public ::testing::TestWithParam<EchecCas>
{
};

// With one entry point failing, the operations before its first use succeed and that one fails.
TEST_P(EchecMoteur, AFailingEngineCallFailsItsOperation)
{
    BancEyeTech banc;
    // Forced before Init, because the two configuration calls are already made there.
    banc.controle.force(GetParam().point, 0);
    CAnalyseEyeTech module;
    const SParamInitLib init = banc.record();
    Prescan prescan = prescanCode(4, 3);
    Scan16 scan = scanCode(4, 3);
    Sortie24 sortie(4, 3);
    SParamOuvreOrdre ordre{analyse::DOC_135, analyse::MEDIA_NEGATIF, 0};
    SParamOuvreFilm film{};
    SParamAjoutephoto ajout{};
    SParamLanceAnalyse lance{};
    SInfosStatusPhoto status{};
    SParamRenderPrescan rendu{};
    SParamRenderScan paramScan{};
    // The lambdas hold references to the locals above, so one record of each kind and one module
    // serve the whole sequence. Each step relies on the state left by the one before it.
    const std::vector<std::pair<Etape, std::function<bool()>>> etapes = {
        {Etape::Init, [&] { return module.Init(&init); }},
        {Etape::Start, [&] { return module.Start(); }},
        {Etape::OuvreOrdre, [&] { return module.OuvreOrdre(&ordre); }},
        {Etape::OuvreFilm, [&] { return module.OuvreFilm(&film); }},
        {Etape::AjouteImage, [&] { return module.AjouteImage(prescan.descripteur(), &ajout); }},
        {Etape::LanceAnalyse, [&] { return module.LanceAnalyse(&lance); }},
        {Etape::StatusPhoto, [&] { return module.DonneStatusPhoto(0, &status); }},
        {Etape::RenduPrescan, [&] { return module.LanceRenderPrescan(0, &rendu, &sortie.image); }},
        {Etape::RenduScan,
         [&] { return module.LanceRenderScan(0, &scan.image, &paramScan, &sortie.image, nullptr); }},
        {Etape::FermeOrdre, [&] { return module.FermeOrdre(); }},
    };
    for (const auto& [etape, operation] : etapes)
    {
        if (etape == GetParam().etape)
        {
            // The loop ends here, since the later steps would work on a state that was never
            // reached.
            EXPECT_FALSE(operation()) << GetParam().point;
            break;
        }
        ASSERT_TRUE(operation()) << "step " << static_cast<int>(etape);
    }
    // The result is not checked: depending on the case, the failure may have come before the
    // engine was started.
    module.Stop();
}

// The pairs document where each engine call is made: adding an image takes a buffer, its memory
// blocks and the append, closing the strip belongs to LanceAnalyse, and giving back a buffer is
// first needed by a scan rendering, not by a prescan one.
INSTANTIATE_TEST_SUITE_P(
    Cas, EchecMoteur,
    ::testing::Values(
        EchecCas{"isConfigWorkingDirectory", Etape::Init}, EchecCas{"isConfigMemoryManagement", Etape::Init},
        EchecCas{"isInitialize", Etape::Start}, EchecCas{"isOpenOrder", Etape::OuvreOrdre},
        EchecCas{"isOpenStrip", Etape::OuvreFilm}, EchecCas{"isAllocateImageBuffer", Etape::AjouteImage},
        EchecCas{"isGetMemoryBlocks", Etape::AjouteImage}, EchecCas{"isAppendImage", Etape::AjouteImage},
        EchecCas{"isCloseStrip", Etape::LanceAnalyse}, EchecCas{"isCheckImage", Etape::StatusPhoto},
        EchecCas{"isRenderImage", Etape::RenduPrescan}, EchecCas{"isReleaseImageBuffer", Etape::RenduScan},
        EchecCas{"isCloseOrder", Etape::FermeOrdre}),
    [](const auto& info) { return std::string(info.param.point); });

TEST(AnalyseEyeTech, AnEngineMissingAnEntryPointHandsItsCombinationsToFilmExposure)
{
    BancEyeTech banc;
    const auto incomplet = platform::library_folder() / "partners_incomplete";
    {
        // The constructor's argument is the folder the engine is loaded from. One entry point
        // missing is enough for Init to fail, and Start then fails as well.
        CAnalyseEyeTech module(incomplet);
        const SParamInitLib init = banc.record();
        EXPECT_FALSE(module.Init(&init));
        EXPECT_FALSE(module.Start());
    }
    banc.dossier.ecrit("AutoBalance.cst",
                       "[FilmType0]\nMediaType0=1\nMediaType1=0\n[FilmType1]\nMediaType0=1\n");
    CAnalysisManager manager;
    // Installed before Init so that the manager gets its EyeTech module from here. The lambda
    // refers to incomplet, which is declared earlier and so outlives the manager.
    manager.GetGestionnaireAnalyse()->AffecteFabrique(
        [&](eAnalysisType type) -> std::unique_ptr<CAutoBalanceInterface>
        {
            if (type == analyse::EYETECH)
                return std::make_unique<CAnalyseEyeTech>(incomplet);
            // The other types keep their usual modules, so film exposure is there to take over.
            return CGestionnaireAnalyse::FabriqueParDefaut(type);
        });
    ASSERT_TRUE(manager.Init(banc.dossier.constantes, banc.dossier.parametres));
    EXPECT_FALSE(manager.IsAnalysisAvailable(analyse::EYETECH));
    // The constants above ask for EyeTech in both combinations; each must fall back to film
    // exposure, after which EyeTech counts as unused.
    EXPECT_EQ(manager.GetAnalysis(analyse::DOC_135, analyse::MEDIA_NEGATIF), analyse::FILM_EXPOSURE);
    EXPECT_EQ(manager.GetAnalysis(analyse::DOC_APS, analyse::MEDIA_NEGATIF), analyse::FILM_EXPOSURE);
    EXPECT_FALSE(manager.IsAnalysisUsed(analyse::EYETECH));
}

TEST(AnalyseEyeTech, StatusNamesTheModule)
{
    // Neither Init nor Start is called: the status and the supported combinations must be
    // available without a running engine.
    CAnalyseEyeTech module;
    SInfosStatusAnalyse status{};
    // Set to true beforehand, so that the false expected below proves the call wrote the field.
    status.bSpot = true;
    ASSERT_TRUE(module.Donne_Status(&status));
    EXPECT_STREQ(status.Nom, "EyeTech");
    EXPECT_FALSE(status.bSpot);
    EXPECT_EQ(status.Defaut3, 100);
    EXPECT_FALSE(module.Donne_Status(nullptr));
    EXPECT_TRUE(CAnalyseEyeTech::EstCombinaisonSupportee(analyse::DOC_APS, analyse::MEDIA_NEGATIF));
    EXPECT_FALSE(CAnalyseEyeTech::EstCombinaisonSupportee(analyse::DOC_120, analyse::MEDIA_NEGATIF));
    EXPECT_FALSE(CAnalyseEyeTech::EstCombinaisonSupportee(analyse::DOC_135, analyse::MEDIA_POSITIF));
}

} // namespace
