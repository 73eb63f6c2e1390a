// Prescan and scan cycles through ZSCAN_* with the analysis a host owns: film exposure, the EyeTech and
// Orbel engines (their stand-ins), an EyeTech engine the suite must refuse, and an Orbel engine that hangs.
#include "ZScanTestSupport.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ControlePartenaires.h"
#include "HostAnalysis.h"
#include "autobalance/AnalyseEyeTech.h"
#include "autobalance/GestionnaireAnalyse.h"
#include "platform/global_memory.h"
#include "platform/paths.h"
#include "platform/registry_store.h"
#include "scanner/ScannerTestSupport.h"
#include "testsupport/Files.h"
#include "testsupport/JpegPicture.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

namespace
{

namespace fs = std::filesystem;
using zscan::AnalysisChoice;

scannersim::SimProfile ProfilPrescanAnalyses()
{
    return ProfilSimule("running",
                        [](scannersim::SimProfile& p)
                        {
                            p.filmWindowFirst = 1300;
                            p.filmWindowLast = 4400;
                            p.filmPresent = true;
                        });
}

bool ContientMessage(const std::vector<MSG>& messages, UINT message)
{
    for (const MSG& m : messages)
        if (m.message == message)
            return true;
    return false;
}

std::vector<std::pair<WPARAM, LPARAM>> ErreursGS(const std::vector<MSG>& messages)
{
    std::vector<std::pair<WPARAM, LPARAM>> erreurs;
    for (const MSG& m : messages)
        if (m.message == UM_GS_ERROR)
            erreurs.emplace_back(m.wParam, m.lParam);
    return erreurs;
}

// The bytes of a document's prescan bitmap, analysed or not.
std::string BitmapPrescan(ZSCAN_HANDLE handle, int document, ZSCANAnalysed analysee)
{
    HGLOBAL bloc = nullptr;
    if (ZSCAN_get_document_prescan_dib(handle, document, analysee, &bloc) != ZSCAN_OK || !bloc)
        return {};
    std::string octets(static_cast<const char*>(GlobalLock(bloc)), GlobalSize(bloc));
    GlobalUnlock(bloc);
    GlobalFree(bloc);
    return octets;
}

// A scanned file holds a picture: neither black nor white on the whole, something shown over most of the
// frame.
void AttendUneImage(const std::string& chemin)
{
    const auto niveaux = testsupport::ReadPictureLevels(chemin);
    ASSERT_TRUE(niveaux.has_value()) << chemin;
    EXPECT_GT(niveaux->mean, 30.0) << chemin;
    EXPECT_LT(niveaux->mean, 225.0) << chemin;
    EXPECT_GE(niveaux->litShare, 0.5) << chemin;
}

// A host as zscan is one: the data root's analysis files, the partner's registry values in a store of the
// test's own, the stand-ins' control file, the scanner opened on the simulator, and the analysis manager
// the host owns. The scanner closes before the analysis goes, the analysis before the clock.
struct HoteAnalyses
{
    partners_test::Controle controle;
    testsupport::TempFolder donnees{"tq_analyses"};
    testsupport::ScopedEnv registre{"TQ4400_REGISTRY", donnees.file("registry.ini")};
    testsupport::TempFolder sortie{"tq_analyses_jpeg"};
    HoteZScan hote{ProfilPrescanAnalyses()};
    zscan::HostAnalysis analyse;

    HoteAnalyses()
    {
        const fs::path livrees = DossierDonneesLivrees().parent_path();
        for (const char* dossier : {"Constantes/AnalysisParams", "Parametres/AnalysisParams"})
        {
            fs::create_directories(donnees.path() / dossier);
            fs::copy(livrees / dossier, donnees.path() / dossier, fs::copy_options::recursive);
        }
        platform::RegistryStore store(donnees.file("registry.ini"));
        const std::string cle = "HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\MerixOrb";
        store.createKey(cle);
        store.setDword(cle, "NeutralButtonScale", 1000);
        store.setDword(cle, "ColourButtonScale", 0);
        store.createKey("HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\Render\\Control\\Orbel");
        HoteZScan::Attend(1500);
    }
    ~HoteAnalyses() { hote.Ferme(); }

    bool Demarre(AnalysisChoice choix)
    {
        std::string erreur;
        const bool ok = analyse.Start(choix, donnees.path(), erreur);
        EXPECT_TRUE(ok) << erreur;
        return ok;
    }

    // A prescan of the negative film with the analysis' record; the cycle's messages.
    std::vector<MSG> Prescan()
    {
        EXPECT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        EXPECT_EQ(ZSCAN_set_document_media(hote.Handle(), ZSCANDocMediaNeg), ZSCAN_OK);
        const std::optional<_GIAInterface> record = analyse.ForPrescan();
        EXPECT_TRUE(record.has_value());
        if (!record || ZSCAN_prescan(hote.Handle(), &*record) != ZSCAN_OK)
            return {};
        return HoteZScan::MessagesDuCycle(hote.Fenetre());
    }

    // Starts a scan of the documents given.
    bool LanceScan(const std::vector<int>& documents)
    {
        const std::string motif = (sortie.path() / "scan%04d.jpg").string();
        EXPECT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), motif.c_str()), ZSCAN_OK);
        for (int document : documents)
            EXPECT_EQ(ZSCAN_set_selection_state(hote.Handle(), document, ZSCANStateSelectedYes), ZSCAN_OK);
        EXPECT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
        return ZSCAN_scan(hote.Handle()) == ZSCAN_OK;
    }

    // A scan of the documents given; the cycle's messages.
    std::vector<MSG> Scan(const std::vector<int>& documents)
    {
        if (!LanceScan(documents))
            return {};
        return HoteZScan::MessagesDuCycle(hote.Fenetre());
    }

    std::string Chemin(int document)
    {
        char chemin[512] = {};
        EXPECT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), document, sizeof chemin, chemin), ZSCAN_OK);
        return chemin;
    }
};

struct CasAnalyse
{
    const char* nom;
    AnalysisChoice choix;
    // A call of its engine the stand-ins log at each rendering; none for film exposure.
    const char* rendu;
    // Whether the analysis also gives a prescan without its rendering.
    bool sansAnalyse;
};

class ZScanAnalyses : public ::testing::TestWithParam<CasAnalyse>
{
};

TEST_P(ZScanAnalyses, APrescanAndScanCycleRendersThroughTheChosenAnalysisIntoTheDriversFiles)
{
    const CasAnalyse& cas = GetParam();
    HoteAnalyses h;
    ASSERT_TRUE(h.Demarre(cas.choix));
    ASSERT_TRUE(ContientMessage(h.Prescan(), UM_PRESCAN_END));
    int32_t nb = 0;
    ASSERT_EQ(ZSCAN_get_document_count(h.hote.Handle(), &nb), ZSCAN_OK);
    ASSERT_GE(nb, 4);
    // The analysis renders the prescans; film exposure also gives them unrendered, and they differ.
    const std::string rendue = BitmapPrescan(h.hote.Handle(), 1, ZSCANAnalysedYes);
    ASSERT_GT(rendue.size(), 40u);
    if (cas.sansAnalyse)
    {
        const std::string brute = BitmapPrescan(h.hote.Handle(), 1, ZSCANAnalysedNo);
        ASSERT_EQ(brute.size(), rendue.size());
        EXPECT_NE(brute, rendue);
    }

    h.controle.videJournal();
    const std::vector<MSG> scan = h.Scan({1, 3});
    ASSERT_TRUE(ContientMessage(scan, UM_SCAN_END));
    for (const auto& [code, action] : ErreursGS(scan))
        ADD_FAILURE() << std::hex << "GS error 0x" << code << " action 0x" << action;
    for (int document : {1, 3})
    {
        const std::string chemin = h.Chemin(document);
        ASSERT_TRUE(fs::exists(chemin)) << chemin;
        EXPECT_EQ(testsupport::read_file(chemin).substr(0, 2), "\xFF\xD8") << chemin;
        // Document 3's prescan was never asked for: its scan is rendered through the analysis all the same.
        AttendUneImage(chemin);
    }
    if (cas.rendu)
    {
        EXPECT_EQ(h.controle.lignes(cas.rendu).size(), 2u) << "one rendering by the engine per scanned photo";
    }
    else
    {
        EXPECT_TRUE(h.controle.journal().empty()) << "film exposure calls no partner engine";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Analyses, ZScanAnalyses,
    ::testing::Values(CasAnalyse{"FilmExposure", AnalysisChoice::FilmExposure, nullptr, true},
                      CasAnalyse{"EyeTech", AnalysisChoice::EyeTech, "isRenderImage", false},
                      // The engine reads a scan only at the size the driver announced when it opened
                      // the film: the announced size must be the size the driver renders.
                      CasAnalyse{"Orbel", AnalysisChoice::Orbel, "MO_Render", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ZScanAnalysesRepli, AnEyeTechEngineMissingAnEntryPointLeavesTheFilmToFilmExposureAndTheScanCompletes)
{
    HoteAnalyses h;
    const fs::path incomplet = platform::library_folder() / "partners_incomplete";
    h.analyse.Manager().GetGestionnaireAnalyse()->AffecteFabrique(
        [&](eAnalysisType type) -> std::unique_ptr<CAutoBalanceInterface>
        {
            if (type == analyse::EYETECH)
                return std::make_unique<CAnalyseEyeTech>(incomplet);
            return CGestionnaireAnalyse::FabriqueParDefaut(type);
        });
    ASSERT_TRUE(h.Demarre(AnalysisChoice::EyeTech));
    EXPECT_EQ(h.analyse.Manager().GetAnalysis(analyse::DOC_135, analyse::MEDIA_NEGATIF),
              analyse::FILM_EXPOSURE);
    ASSERT_TRUE(ContientMessage(h.Prescan(), UM_PRESCAN_END));
    const std::vector<MSG> scan = h.Scan({0});
    ASSERT_TRUE(ContientMessage(scan, UM_SCAN_END));
    EXPECT_TRUE(ErreursGS(scan).empty());
    EXPECT_EQ(testsupport::read_file(h.Chemin(0)).substr(0, 2), "\xFF\xD8");
    AttendUneImage(h.Chemin(0));
    EXPECT_TRUE(h.controle.lignes("isRenderImage").empty());
}

TEST(ZScanAnalysesRepli, AHungOrbelEngineEndsThePhotoInTheRenderingErrorWithoutAFileAndTheNextPrescanRecovers)
{
    HoteAnalyses h;
    ASSERT_TRUE(h.Demarre(AnalysisChoice::Orbel));
    ASSERT_TRUE(ContientMessage(h.Prescan(), UM_PRESCAN_END));
    h.controle.bloqueRenderer(true);
    h.controle.videJournal();
    ASSERT_TRUE(h.LanceScan({0}));
    // The engine holds the scan's rendering on its hung renderer, outside the virtual clock: once it
    // does, the rendering's time limit is let pass, by steps until the driver ends the renderer, as its
    // wait may begin a moment after the engine was reached (time let pass before it does not count).
    for (int attente = 0; h.controle.lignes("MO_Render").empty() && attente < 30000; ++attente)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(h.controle.lignes("MO_Render").empty()) << "the scan reaches the engine";
    auto* horloge = dynamic_cast<platform::VirtualClock*>(&platform::current_clock());
    ASSERT_NE(horloge, nullptr);
    const fs::path traceOrbel = platform::data_root() / "Logs" / "OrbelBridge.log";
    const auto rendererTue = [&]
    {
        return fs::exists(traceOrbel) &&
               testsupport::read_file(traceOrbel.string()).find("Kill du Renderer") != std::string::npos;
    };
    for (int pas = 0; !rendererTue() && pas < 3000; ++pas)
    {
        horloge->advance(std::chrono::seconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(rendererTue()) << "the driver ends the hung renderer at the rendering's time limit";
    const std::vector<MSG> scan = HoteZScan::MessagesDuCycle(h.hote.Fenetre());
    EXPECT_TRUE(ContientMessage(scan, UM_CYCLE_ABORTED));
    EXPECT_FALSE(ContientMessage(scan, UM_SCAN_END));
    const std::vector<std::string> traces = h.hote.Textes();
    EXPECT_TRUE(std::any_of(traces.begin(), traces.end(),
                            [](const std::string& t)
                            { return t.find("SetGS_Error(49161'[0xC009]") != std::string::npos; }))
        << "the photo ends in the rendering error";
    const std::string chemin = h.Chemin(0);
    EXPECT_FALSE(fs::exists(chemin)) << "no partial file: " << chemin;
    for (const auto& entree : fs::directory_iterator(h.sortie.path()))
        ADD_FAILURE() << "left behind: " << entree.path();

    // The analysis left in error is restarted before the next prescan, which goes through.
    h.controle.bloqueRenderer(false);
    EXPECT_TRUE(ContientMessage(h.Prescan(), UM_PRESCAN_END));
    const std::vector<MSG> encore = h.Scan({0});
    ASSERT_TRUE(ContientMessage(encore, UM_SCAN_END));
    EXPECT_EQ(testsupport::read_file(h.Chemin(0)).substr(0, 2), "\xFF\xD8");
}

TEST(ZScanAnalysesRepli, WithoutAnAnalysisTheDriverRefusesThePrescanAndFindsNoDocument)
{
    HoteAnalyses h;
    ASSERT_TRUE(h.Demarre(AnalysisChoice::None));
    const std::optional<_GIAInterface> record = h.analyse.ForPrescan();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->pContext, nullptr);
    EXPECT_EQ(ZSCAN_prescan(h.hote.Handle(), &*record), ZSCAN_ERR_PRESCAN_REFUSED);
    int32_t nb = -1;
    ASSERT_EQ(ZSCAN_get_document_count(h.hote.Handle(), &nb), ZSCAN_OK);
    EXPECT_EQ(nb, 0);
}

} // namespace
