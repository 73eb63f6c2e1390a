/*
 * Drives the Orbel module through the context's callbacks, as a host program would, from opening
 * an order to closing it, and checks what the engine received and what came back. BancOrbel
 * prepares the registry, the constants and the clock before a test calls Init, because the module
 * reads its settings there. Direct calls on the module cover the refusals. A second test removes
 * the partner key and checks that the combinations fall back to film exposure.
 */
#include "AnalyseFixtures.h"
#include "ControlePartenaires.h"

#include "autobalance/AnalyseOrbel.h"

#include "platform/clock.h"
#include "platform/memory_message_box.h"
#include "platform/registry_store.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace
{

using fixtures::DossierAnalyse;
using fixtures::Prescan;
using fixtures::Scan16;
using fixtures::Sortie24;
using MessagesInstalles = platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box>;

// The preview size, half of the scan's on each side; the film is opened with both, and images of
// another size are refused.
constexpr int LARGEUR = 400;
constexpr int HAUTEUR = 300;
constexpr int LARGEUR_HR = 800;
constexpr int HAUTEUR_HR = 600;

// The analysis manager with Orbel for 135 film, its engine the stand-in, its partner
// keys in a registry of its own, time virtual.
struct BancOrbel
{
    // Members are destroyed in reverse order, so the clock, the message box and the registry
    // folder must stay declared before the manager that uses them. The registry path also needs
    // racine to be built first.
    platform::VirtualClock horloge;
    platform::ScopedClock horlogeInstallee{horloge};
    platform::MemoryMessageBox messages;
    MessagesInstalles installes{&messages};
    testsupport::TempRoot racine{"orbelmodule"};
    partners_test::Controle controle;
    testsupport::ScopedEnv registre{"TQ4400_REGISTRY", racine.file("registry.ini")};
    DossierAnalyse dossier;
    CAnalysisManager manager;
    CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
    _GIAInterface gia{};

    BancOrbel()
    {
        // Written to the same file that TQ4400_REGISTRY names, so the module finds these values at
        // Init. They are in thousandths: 1500 comes back as 1.5 and 750 as 0.75.
        platform::RegistryStore store(racine.file("registry.ini"));
        const std::string cle = "HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\MerixOrb";
        store.createKey(cle);
        store.setDword(cle, "NeutralButtonScale", 1500);
        store.setDword(cle, "ColourButtonScale", 750);
        // For film type 0, media 0 and 1 go to type 2, which is Orbel, and media 2 goes to type 0,
        // film exposure.
        dossier.ecrit("AutoBalance.cst", "[FilmType0]\nMediaType0=2\nMediaType1=2\nMediaType2=0\n");
        // The keys are out of order and one lacks the EV prefix, so the test can check both the
        // parsing and the sort by level.
        dossier.ecrit("ExposureLevels.cst", "[ExposureLevels]\nEV+1.5=3\nEV-0.5=1\n2=5\n");
        manager.GetAnalysisContext()->GetIAInterface(gia);
    }
    ~BancOrbel()
    {
        // The engine thread ends before the clock it runs on, even after a failed step.
        if (!manager.UnInit())
            if (CAnalyseOrbel* m = module())
                m->UnInit();
    }

    // Null when no Orbel library is loaded, so callers test the result before using it.
    CAnalyseOrbel* module() const { return dynamic_cast<CAnalyseOrbel*>(g.GetLibrairie(analyse::ORBEL)); }
};

TEST(AnalyseOrbel, AFilmThroughTheContextReachesTheEngineByImageIdAndComesBackAsFiles)
{
    BancOrbel banc;
    ASSERT_TRUE(banc.manager.Init(banc.dossier.constantes, banc.dossier.parametres));
    ASSERT_TRUE(banc.manager.IsAnalysisAvailable(analyse::ORBEL));
    ASSERT_TRUE(banc.g.Start());
    CAnalyseOrbel* module = banc.module();
    ASSERT_NE(module, nullptr);
    std::vector<float> niveaux;
    for (const auto& n : module->Donne_NiveauxExposition())
        niveaux.push_back(n.Niveau);
    EXPECT_EQ(niveaux, (std::vector<float>{-0.5f, 1.5f, 2.0f}));
    // The lowest level, -0.5, must keep its own value 1 after the sort, not the 3 of the key read
    // first.
    EXPECT_EQ(module->Donne_NiveauxExposition().front().Valeur, 1);
    SParamInitLib encore{};
    EXPECT_FALSE(module->Init(&encore)) << "a second Init keeps the first bridge object";
    EXPECT_TRUE(module->EstUtilisable());

    SInfosStatusAnalyse status{};
    ASSERT_TRUE(module->Donne_Status(&status));
    EXPECT_STREQ(status.Nom, "Orbel");
    EXPECT_TRUE(status.bRenduFichier);
    EXPECT_DOUBLE_EQ(status.Defaut1, 1.5);
    EXPECT_DOUBLE_EQ(status.Defaut2, 0.75);
    EXPECT_EQ(status.Defaut3, 201);

    GIAOpenOrderParam ordre{0, 0};
    ASSERT_TRUE(banc.gia.cbOpenOrder(banc.gia.pContext, &ordre));
    GIAOpenFilmParam film{};
    film.nPrescanWidth = LARGEUR;
    film.nPrescanHeight = HAUTEUR;
    film.nScanWidth = LARGEUR_HR;
    film.nScanHeight = HAUTEUR_HR;
    ASSERT_TRUE(banc.gia.cbOpenFilm(banc.gia.pContext, &film));
    std::vector<Prescan> prescans;
    // Three uniform grey previews, told apart by their code so that a render shows which one it
    // came from.
    for (std::uint32_t code : {300u, 500u, 700u})
        prescans.emplace_back(LARGEUR, HAUTEUR, code, code, code);
    // A coloured corner makes the middle preview the one frame that isn't flat, so photo 1 alone
    // should count as analysed.
    prescans[1].peint(0, 0, 10, 10, 900, 100, 100);
    GIAAddImageParam ajout{};
    // Descriptors are taken once the vector has stopped growing, since each one lives inside its
    // Prescan.
    for (auto& p : prescans)
        ASSERT_TRUE(banc.gia.cbAddImage(banc.gia.pContext, p.descripteur(), &ajout));
    Prescan autreFormat(LARGEUR, HAUTEUR, 1, 1, 1);
    autreFormat.descripteur()->dwFormat = ALG_FORMAT_PLANAR16;
    EXPECT_FALSE(module->AjouteImage(&autreFormat.image, nullptr));
    // The format is put back so that the null pixels are the sole reason left for refusing the
    // image.
    autreFormat.image.dwFormat = ALG_FORMAT_PACKED30;
    autreFormat.image.pPixels = nullptr;
    EXPECT_FALSE(module->AjouteImage(&autreFormat.image, nullptr));
    Prescan courte(LARGEUR, HAUTEUR - 1, 1, 1, 1);
    EXPECT_FALSE(module->AjouteImage(courte.descripteur(), nullptr)) << "fewer words than the preview's";

    GIACloseFilmParam fermeFilm{};
    ASSERT_TRUE(banc.gia.cbCloseFilm(banc.gia.pContext, &fermeFilm));
    GIAProcessAnalysis lance{0, 0, 0};
    ASSERT_TRUE(banc.gia.cbProcessAnalysis(banc.gia.pContext, &lance));
    GIAPhotoInfo info{};
    ASSERT_TRUE(banc.gia.cbGetAnalysedPhotoInfo(banc.gia.pContext, 1, &info));
    EXPECT_EQ(info.nNotAnalysed, 0) << "the engine found a photo";
    // The same record is reused after photo 1 left 0 in it, so the 1 expected here must have been
    // written by this call.
    ASSERT_TRUE(banc.gia.cbGetAnalysedPhotoInfo(banc.gia.pContext, 0, &info));
    EXPECT_EQ(info.nNotAnalysed, 1) << "a flat frame";
    SInfosStatusPhoto statusPhoto{};
    // Starts at 9 so that the 0 expected below can't be a leftover.
    statusPhoto.Valeur = 9;
    ASSERT_TRUE(module->DonneStatusPhoto(1, &statusPhoto));
    EXPECT_EQ(statusPhoto.Valeur, 0);

    // Emptied here so that the single MO_Render line found below belongs to this render.
    banc.controle.videJournal();
    Sortie24 sortie(LARGEUR, HAUTEUR);
    // Sortie24 doesn't fill the row length; 400 pixels take 1200 bytes, already a multiple of
    // four.
    sortie.image.nBytesPerRow = (LARGEUR * 3 + 3) / 4 * 4;
    GIAPrescanRenderParam rendu{1, 0, {}};
    ASSERT_TRUE(banc.gia.cbRenderPrescan(banc.gia.pContext, 2, &rendu, &sortie.image));
    const auto rendus = banc.controle.lignes("MO_Render");
    ASSERT_EQ(rendus.size(), 1u);
    // Spaces become line breaks so that split_lines can cut the journal line into fields. Photos
    // count from 0 and the engine's images from 1, so photo 2 is image 3; the refused images above
    // took no number.
    const auto champs = testsupport::split_lines(std::regex_replace(rendus[0], std::regex(" "), "\n"));
    ASSERT_GE(champs.size(), 3u);
    EXPECT_EQ(champs[2], "3") << "the third photo is image 3: " << rendus[0];
    // Code 700 x 4 = 2800 of 4095 is 174 of 255; the film is a colour negative, so 255 - 174.
    EXPECT_EQ(sortie.pixel(5, 5), (std::vector<int>{81, 81, 81}));

    SSettingsSpotChouchou spots{};
    EXPECT_FALSE(module->Affecte_SettingsSpot(3, &spots)) << "no fourth photo";

    Scan16 scan(LARGEUR_HR, HAUTEUR_HR, 0x4000, 0x4000, 0x4000);
    GIAScanRenderParam paramScan{};
    const std::string destination = banc.racine.folder("scans") + "/photo1.jpg";
    // copy writes no terminator; the zeroed record and the byte held back provide it.
    destination.copy(paramScan.szDestination, sizeof paramScan.szDestination - 1);
    GIAScanRenderInfo sortieScan{};
    ASSERT_TRUE(banc.gia.cbRenderScan(banc.gia.pContext, 0, &scan.image, &paramScan, nullptr, &sortieScan));
    EXPECT_STREQ(sortieScan.szOutput, destination.c_str());
    EXPECT_FALSE(testsupport::read_file(destination).empty());
    SParamRenderScan direct{};
    destination.copy(direct.Destination, sizeof direct.Destination - 1);
    EXPECT_FALSE(module->LanceRenderScan(0, &scan.image, &direct, nullptr, nullptr)) << "no out string";
    // Two rows short of the 600 given when the film was opened; the out string is present this
    // time, so the size is what gets it refused.
    Scan16 autreTaille(LARGEUR_HR, HAUTEUR_HR - 2, 0, 0, 0);
    SParamSortieRenderScan texte{};
    EXPECT_FALSE(module->LanceRenderScan(0, &autreTaille.image, &direct, nullptr, &texte));

    GIACloseOrderParam ferme{};
    ASSERT_TRUE(banc.gia.cbCloseOrder(banc.gia.pContext, &ferme));
    ASSERT_TRUE(banc.g.Stop());
}

TEST(AnalyseOrbel, WithoutThePartnersKeyTheModuleHandsItsCombinationsToFilmExposure)
{
    BancOrbel banc;
    // The key must go before Init, which still succeeds without it: the module stays loaded but
    // unusable, and its cells in the table change to film exposure.
    platform::RegistryStore(banc.racine.file("registry.ini"))
        .deleteKey("HKEY_LOCAL_MACHINE\\Software\\Merix\\DariRid\\MerixOrb");
    ASSERT_TRUE(banc.manager.Init(banc.dossier.constantes, banc.dossier.parametres));
    EXPECT_FALSE(banc.manager.IsAnalysisAvailable(analyse::ORBEL));
    EXPECT_EQ(banc.manager.GetAnalysis(analyse::DOC_135, analyse::MEDIA_NEGATIF), analyse::FILM_EXPOSURE);
    CAnalyseOrbel* module = banc.module();
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(module->EstUtilisable());
    SInfosStatusAnalyse status{};
    EXPECT_FALSE(module->Donne_Status(&status));
    // The name is filled in even though the call fails, so a caller can still say which module is
    // missing.
    EXPECT_STREQ(status.Nom, "Orbel");
}

} // namespace
