/*
 * Drives the scanner module from initialisation to shutdown against a test engine, and checks both
 * what the module returns and what reached the engine, the registry, the trace and the disk. Banc
 * supplies a separate data root, registry and virtual clock, and Demarre adds a module that is
 * already started. The usual order is Initialiser, Demarrer, DebuterCycle, the film's data, the
 * images, the analysis, then thumbnails and prints. Tests of failures change the settings or the
 * renderer's behaviour before the step that depends on them.
 */
#include "BancOrbel.h"

#include "OrbelScannerV1Kernel.h"
#include "SourceParametresOrbel.h"

#include "pixelops/GestionProcess.h"
#include "rasterlib/Dib.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <filesystem>
#include <sys/stat.h>

namespace
{

using banc_orbel::Banc;
using banc_orbel::Prescan;

// Prescan and full-size image share the 4:3 shape, the second being twice as wide and twice as
// high.
constexpr int LARGEUR = 400;
constexpr int HAUTEUR = 300;
constexpr int LARGEUR_HR = 800;
constexpr int HAUTEUR_HR = 600;

// A module object initialised and started against the stand-in engine.
struct Demarre : Banc
{
    // Refers to the object owned by the Banc base, which is built before this member and destroyed
    // after it.
    COrbelScannerV1& m;
    Demarre() : m(cree())
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns from its function and cannot
        // be used in a constructor.
        EXPECT_TRUE(m.IsOK());
        EXPECT_TRUE(m.Initialiser());
        EXPECT_TRUE(m.Demarrer());
    }
    bool film(std::int32_t document = 0)
    {
        // The cycle has to be open before the film's data are given; && stops at the first
        // refusal.
        SInfosFilmOrbel infos{1, 0, document, 0, 7, 3};
        return m.DebuterCycle() && m.AffecterInfosFilm(&infos);
    }
};

mode_t droits(const std::filesystem::path& path)
{
    // Starts at zero and is filled by lstat, which does not follow a link. A path that does not
    // exist thus gives 0, which no comparison with 0700 accepts.
    struct stat info
    {
    };
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// With no settings file in the fresh data root, the list starts empty and the engine's own
// parameters become its one entry, read-only and selected, which is then sent back to the engine.
TEST(OrbelScannerV1, AFirstInitialisationMakesTheEnginesParametersTheInitialSetting)
{
    Banc banc;
    COrbelScannerV1& m = banc.cree();
    ASSERT_TRUE(m.IsOK());
    ASSERT_TRUE(m.Initialiser());
    const CListeReglagesOrbel& liste = m.Donne_Liste();
    ASSERT_EQ(liste.DonneNombre(), 1);
    const SReglageUtilisateurOrbel* entree = liste.DonneEntree(0);
    EXPECT_STREQ(entree->Nom, "Reglage ORBEL Initial");
    EXPECT_TRUE(entree->bLectureSeule);
    EXPECT_TRUE(entree->bSelectionne);
    EXPECT_EQ(entree->Reglages.ToneScale, 2);
    EXPECT_EQ(entree->Reglages.NegativeRegionID, 10);
    EXPECT_EQ(entree->Reglages.ReversalContrastID, 201);
    // Tone scale first, then three switches, the negative pair 10 and 101, the reversal pair 20
    // and 201, and after them the four offsets.
    EXPECT_EQ(banc.controle.lignes("MO_Set_ORBEL_Params"),
              std::vector<std::string>{"MO_Set_ORBEL_Params 2 0 1 0 10 101 20 201 0 0 0 0 0 0 0"});

    platform::RegistryStore store(banc.registre);
    EXPECT_EQ(store.getDword(banc_orbel::CLE_RENDU, "fugc"), 1u);
    EXPECT_EQ(store.getString(banc_orbel::CLE_MERIXORB, "WorkingDir"), m.Donne_DossierTravail().string());
    EXPECT_EQ(droits(m.Donne_DossierTravail()), 0700u);
    EXPECT_EQ(droits(m.Donne_DossierImpression()), 0700u);
    const SParametresTraitementOrbel p = m.Donne_Parametres();
    EXPECT_EQ(p.FilmA, 78);
    EXPECT_EQ(p.FilmB, 2);
    EXPECT_EQ(p.Valeur300, 300);
    _SOrbelDataSettingsAnalysis defauts{};
    m.DonneSettingsDefaut(&defauts);
    // The registry holds thousandths: Banc wrote 500 and 250, which come out as 0.5 and 0.25.
    EXPECT_DOUBLE_EQ(defauts.EchelleBoutonNeutre, 0.5);
    EXPECT_DOUBLE_EQ(defauts.EchelleBoutonCouleur, 0.25);
    EXPECT_EQ(defauts.NbPasBoutons, 201);
    m.DonneSettingsDefaut(nullptr);
    EXPECT_EQ(m.DonneUIPanelSettings(reinterpret_cast<HWND>(8), "x"), nullptr);
}

TEST(OrbelScannerV1, ASavedSettingIsSentAndTheLookUpMapGoesUnderThePartnerFolder)
{
    Banc banc;
    // A partner folder of its own: the engine, its renderer and the map's place.
    const std::filesystem::path partenaire = banc.racine.folder("partner");
    for (const char* fichier : {"libMerixOrb.so", "Renderer"})
        std::filesystem::copy_file(platform::library_folder() / fichier, partenaire / fichier);
    std::filesystem::create_directories(partenaire / "dataPathItems" / "fugc");
    ::chmod(partenaire.c_str(), 0755);
    banc.general("PartnerFolder", partenaire.string());
    banc.racine.write("Orbel/fugc-lutMapON.map", "ON");
    banc.racine.write("Orbel/fugc-lutMapOFF.map", "OFF");
    // This content names PartnerFolder again, so the choice of engine holds when it replaces what
    // general() wrote. The setting gives every field, and CurrentUserSelected=1 makes it the one
    // sent.
    testsupport::write_file(banc.settings,
                            "[GeneralSettings]\nPartnerFolder=" + partenaire.string() +
                                "\n[Client standard]\nToneScale=0\nLockBeam=0\nDyeFade=1\nUnderExposure=1\n"
                                "Density=0.5\nCyan=0\nMagenta=0\nYellow=-0.5\nNoiseReduction=1\nRedEye=0\n"
                                "NegativeRegionID=11\nNegativeContrastID=111\nReversalRegionID=20\n"
                                "ReversalContrastID=202\nReadOnlySetting=0\nCurrentUserSelected=1\n");
    // Created only now because the constructor already binds the engine, so the partner folder
    // must be settled before it.
    COrbelScannerV1& m = banc.cree();
    ASSERT_TRUE(m.Initialiser());
    EXPECT_EQ(m.Donne_Liste().DonneNombre(), 1);
    EXPECT_EQ(banc.controle.lignes("MO_Set_ORBEL_Params"),
              std::vector<std::string>{"MO_Set_ORBEL_Params 1 1 0 1 11 111 20 202 0.5 0 0 -0.5 1 0 0"})
        << "tone scale 0 goes as 1";
    EXPECT_EQ(testsupport::read_file(partenaire / "dataPathItems/fugc/fugc-lutmap.map"), "ON");
    EXPECT_EQ(banc.compte("MO_Set_Orbel_Params() OK."), 1);
}

TEST(OrbelScannerV1, ImagesAreListedByIdAndASecondOfAnIdReplacesTheFirst)
{
    Demarre banc;
    ASSERT_TRUE(banc.film());
    Prescan prescan(LARGEUR, HAUTEUR, 100, 200, 300);
    // Added out of order, with extras 30, 10 and 20, so that the order 1, 2, 3 read back shows a
    // sort by id and not the order of arrival.
    for (std::int32_t id : {3, 1, 2})
    {
        SInfosImageOrbel infos = prescan.infos(id, LARGEUR_HR, HAUTEUR_HR, 10 * id);
        ASSERT_TRUE(banc.m.AjouterInfosImage(&infos));
    }
    SInfosImageOrbel encore = prescan.infos(2, LARGEUR_HR, HAUTEUR_HR, 99);
    ASSERT_TRUE(banc.m.AjouterInfosImage(&encore));
    const auto images = banc.m.Donne_Images();
    ASSERT_EQ(images.size(), 3u);
    std::vector<std::int32_t> ids;
    for (const auto& image : images)
        ids.push_back(image.Infos.IdImage);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 3}));
    // Index 1 is id 2: its extra of 20 has become 99 while the count stayed at three.
    EXPECT_EQ(images[1].Infos.Extra, 99);
    // Converted to three planes of codes x 4.
    const auto* plans = static_cast<const std::uint16_t*>(images[0].Infos.pPixels);
    // The planes follow one another, 400 x 300 = 120000 words each, so red starts at 0, green at
    // 120000 and blue at 240000.
    const std::size_t plan = static_cast<std::size_t>(LARGEUR) * HAUTEUR;
    EXPECT_EQ(plans[0], 400);
    EXPECT_EQ(plans[plan], 800);
    EXPECT_EQ(plans[2 * plan], 1200);

    SInfosImageOrbel petite = Prescan(299, 200, 1, 1, 1).infos(4, LARGEUR_HR, HAUTEUR_HR);
    EXPECT_FALSE(banc.m.AjouterInfosImage(&petite));
    EXPECT_EQ(banc.m.DonneStatus(), eStatusOrbelImageRefusee);
    EXPECT_FALSE(banc.m.IsOK()) << "for the object's life";
    EXPECT_EQ(banc.compte("Paramètres Invalides, consideré comme OK."), 1);
    EXPECT_FALSE(banc.m.Demarrer());
}

TEST(OrbelScannerV1, AnAnalysedFilmGivesResultsThumbnailsAndPrints)
{
    Demarre banc;
    COrbelScannerV1& m = banc.m;
    ASSERT_TRUE(banc.film());
    Prescan gris(LARGEUR, HAUTEUR, 512, 512, 512);
    Prescan clair(LARGEUR, HAUTEUR, 1000, 900, 800);
    clair.mots[5] = 0;
    SInfosImageOrbel premiere = gris.infos(1, LARGEUR_HR, HAUTEUR_HR);
    SInfosImageOrbel seconde = clair.infos(2, LARGEUR_HR, HAUTEUR_HR);
    ASSERT_TRUE(m.AjouterInfosImage(&premiere));
    ASSERT_TRUE(m.AjouterInfosImage(&seconde));
    ASSERT_TRUE(m.EffectuerAnalysePhoto());
    const auto images = m.Donne_Images();
    EXPECT_EQ(images[0].Resultat.IdFrame, 1);
    EXPECT_EQ(images[0].Resultat.bFlag, 0);
    EXPECT_EQ(images[1].Resultat.IdFrame, 2);
    EXPECT_EQ(images[1].Resultat.bFlag, 1);
    SStatusPhotoOrbel status{2, false, 0.0f};
    ASSERT_TRUE(m.DonnerStatusPhoto(&status));
    EXPECT_TRUE(status.bPhoto);
    EXPECT_FLOAT_EQ(status.Niveau, images[1].Resultat.Niveau);
    // Filled with true and 3.0 beforehand, so the checks below prove that an unknown id has its
    // fields cleared and not merely left alone.
    SStatusPhotoOrbel inconnue{9, true, 3.0f};
    EXPECT_TRUE(m.DonnerStatusPhoto(&inconnue)) << "the driver relies on it";
    EXPECT_FALSE(inconnue.bPhoto);
    EXPECT_FLOAT_EQ(inconnue.Niveau, 0.0f);

    CDib imagette(LARGEUR, HAUTEUR, 24);
    SDemandeImagetteOrbel demande{1, true, &imagette};
    ASSERT_TRUE(m.CorrigerImagette(&demande));
    // Codes 512 x 4 = 2048 of 4095 is 128 of 255; the film is a colour negative, so 255 - 128.
    EXPECT_EQ(imagette.PixelPtrTopLeft(10, 10)[0], 127);
    CDib intacte(LARGEUR, HAUTEUR, 24);
    // A known byte in every position, padding included, shows whether a refused request has
    // touched the bitmap.
    std::fill_n(intacte.GetBits(), intacte.Pitch() * HAUTEUR, 77);
    SDemandeImagetteOrbel absente{5, true, &intacte};
    EXPECT_FALSE(m.CorrigerImagette(&absente)) << "no such image: nothing rendered";
    EXPECT_EQ(intacte.PixelPtrTopLeft(0, 0)[0], 77);

    // Three planes of 800 x 600 16-bit words, 1440000 in all.
    std::vector<std::uint16_t> hr(3 * static_cast<std::size_t>(LARGEUR_HR) * HAUTEUR_HR, 0x8000);
    SDemandePhotoOrbel photo{1, hr.data(), false, {}};
    const std::string destination = banc.racine.folder("scans") + "/scan1.jpg";
    // string::copy writes no terminator; the zeroed record and the size less one leave room for
    // it.
    destination.copy(photo.Destination, sizeof photo.Destination - 1);
    ASSERT_TRUE(m.CorrectionPhoto(&photo));
    const std::string jpeg = testsupport::read_file(destination);
    ASSERT_FALSE(jpeg.empty());
    tjhandle decodeur = tjInitDecompress();
    int largeur = 0, hauteur = 0, echantillonnage = 0, couleurs = 0;
    // Reading the header is enough to show that the file is a JPEG of the full size, not the
    // prescan's.
    EXPECT_EQ(tjDecompressHeader3(decodeur, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                                  &largeur, &hauteur, &echantillonnage, &couleurs),
              0);
    tjDestroy(decodeur);
    EXPECT_EQ(largeur, LARGEUR_HR);
    EXPECT_EQ(hauteur, HAUTEUR_HR);
    EXPECT_FALSE(std::filesystem::exists(m.Donne_DossierImpression() / "OrbelRendered1.jpg")) << "moved";

    SDemandePhotoOrbel perdue = photo;
    const std::string disparue = banc.racine.file("gone/scan1.jpg");
    // Cleared first because the new path is one character shorter than the old: without this,
    // "gone/scan1.jpg" would keep the last g of "scans/scan1.jpg" behind it.
    std::fill(std::begin(perdue.Destination), std::end(perdue.Destination), '\0');
    disparue.copy(perdue.Destination, sizeof perdue.Destination - 1);
    EXPECT_FALSE(m.CorrectionPhoto(&perdue)) << "a scan that was not saved is no success";

    // Empties the engine's journal, so the counts below cover only the end of the cycle and the
    // stop.
    banc.controle.videJournal();
    ASSERT_TRUE(m.TerminerCycle());
    EXPECT_EQ(banc.controle.lignes("MO_Cleanup").size(), 1u);
    EXPECT_TRUE(m.Donne_Images().empty());
    ASSERT_TRUE(m.Arreter());
    EXPECT_EQ(banc.controle.lignes("MO_UnInit"), std::vector<std::string>{"MO_UnInit"});
}

// The percentage given to the second spot and the three colour corrections expected from it.
struct SpotCas
{
    double pourcent;
    std::int32_t rouge, vert, bleu;
};

class SpotsOrbel : public ::testing::TestWithParam<SpotCas>
{
};

// Codes 600, 300, 150 measure as 200, 100, 50; the density spot's grey is 116.
TEST_P(SpotsOrbel, TheMeasuredSpotsBecomeTheThumbnailsCorrections)
{
    Demarre banc;
    ASSERT_TRUE(banc.film());
    Prescan prescan(LARGEUR, HAUTEUR, 600, 300, 150);
    SInfosImageOrbel infos = prescan.infos(1, LARGEUR_HR, HAUTEUR_HR);
    ASSERT_TRUE(banc.m.AjouterInfosImage(&infos));
    ASSERT_TRUE(banc.m.EffectuerAnalysePhoto());
    SSettingsSpotChouchou spots{};
    spots.spots[0] = {0.5, 0.5, 2.0, SSpotChouchou::SANS_RESULTAT, {}};
    spots.spots[1] = {0.25, 0.25, GetParam().pourcent, SSpotChouchou::SANS_RESULTAT, {}};
    ASSERT_TRUE(banc.m.AffecterSpot(1, &spots));
    // The measured colour is packed with red in the low byte: 200 + 100 x 256 + 50 x 65536 =
    // 3302600.
    EXPECT_EQ(spots.spots[1].result, 200u | 100u << 8 | 50u << 16);
    const SCorrectionImageOrbel c = banc.m.Donne_Images()[0].Corrections;
    EXPECT_EQ(c.bCorrection, 1);
    // Comes to -7, the value looked for again in the engine's render line below.
    EXPECT_EQ(c.Neutre, 111 - 118);
    EXPECT_EQ(c.Rouge, GetParam().rouge);
    EXPECT_EQ(c.Vert, GetParam().vert);
    EXPECT_EQ(c.Bleu, GetParam().bleu);
    EXPECT_FALSE(banc.m.AffecterSpot(2, &spots)) << "not listed";

    CDib imagette(LARGEUR, HAUTEUR, 24);
    SDemandeImagetteOrbel avecSpots{1, false, &imagette};
    // Cleared so that the one MO_Render line counted below is this thumbnail's.
    banc.controle.videJournal();
    ASSERT_TRUE(banc.m.CorrigerImagette(&avecSpots));
    const auto rendus = banc.controle.lignes("MO_Render");
    ASSERT_EQ(rendus.size(), 1u);
    // For the 100 percent case the text looked for is " 0 1 -7 200 100 50": the corrections stored
    // by the spots reach the engine unchanged and in the order neutral, red, green, blue.
    EXPECT_NE(rendus[0].find(" 0 1 -7 " + std::to_string(GetParam().rouge) + " " +
                             std::to_string(GetParam().vert) + " " + std::to_string(GetParam().bleu)),
              std::string::npos)
        << rendus[0];
}

// 50.9 must give the same as 50. Applied in full it would make red 200 x 0.509 = 101.8, at least
// 101, so the expected 100 shows that the fraction of the percentage is dropped before
// multiplying.
INSTANTIATE_TEST_SUITE_P(Cas, SpotsOrbel,
                         ::testing::Values(SpotCas{100.0, 200, 100, 50}, SpotCas{50.0, 100, 50, 25},
                                           SpotCas{50.9, 100, 50, 25}));

// The one condition each case takes away from an otherwise working bench.
enum class Defaut
{
    SansThread,
    SansCle,
    MoteurIncomplet,
    SansMoteur,
};

struct StatusCas
{
    const char* nom;
    Defaut defaut;
    eStatusModuleORBEL status;
};

class StatusOrbel : public ::testing::TestWithParam<StatusCas>
{
};

// The status is read straight after construction, without Initialiser: the constructor itself
// finds out what is lacking. Demarrer must then refuse.
TEST_P(StatusOrbel, AnUnusableObjectSaysWhy)
{
    // Only the missing-key case builds the bench without the partner's registry keys, so the other
    // cases get past that check and fail for their own reason.
    Banc banc(GetParam().defaut != Defaut::SansCle);
    if (GetParam().defaut == Defaut::MoteurIncomplet)
        banc.general("PartnerFolder", (platform::library_folder() / "partners_incomplete").string());
    if (GetParam().defaut == Defaut::SansMoteur)
        banc.general("PartnerFolder", banc.racine.folder("empty"));
    COrbelScannerV1& m = banc.cree(GetParam().defaut != Defaut::SansThread);
    EXPECT_EQ(m.DonneStatus(), GetParam().status);
    EXPECT_FALSE(m.IsOK());
    EXPECT_FALSE(m.Demarrer());
}

// An engine lacking a function and a folder with no engine share one status. The last argument
// names the cases; GoogleTest wants such names unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cas, StatusOrbel,
    ::testing::Values(StatusCas{"NoEngineThread", Defaut::SansThread, eStatusOrbelSansThread},
                      StatusCas{"NoRegistryKey", Defaut::SansCle, eStatusOrbelSansCle},
                      StatusCas{"EngineMissingAFunction", Defaut::MoteurIncomplet,
                                eStatusOrbelMoteurInutilisable},
                      StatusCas{"NoEngine", Defaut::SansMoteur, eStatusOrbelMoteurInutilisable}),
    [](const auto& info) { return std::string(info.param.nom); });

// The folders are filled with old results and with look-alikes, then a new cycle is opened. Plain
// files named like the engine's results go, from both the work and the print folder; everything
// else stays.
TEST(OrbelScannerV1, ANewOrderRemovesOnlyTheEnginesResultFiles)
{
    Banc banc;
    COrbelScannerV1& m = banc.cree();
    ASSERT_TRUE(m.Initialiser());
    const auto travail = m.Donne_DossierTravail();
    const auto impression = m.Donne_DossierImpression();
    const std::string ailleurs = banc.racine.write("elsewhere/OrbelThumbnail8.bmp", "keep");
    testsupport::write_file(travail / "OrbelThumbnail7.bmp", "old");
    testsupport::write_file(travail / "notes.txt", "mine");
    // A link and a folder bearing result names: the name alone must not be enough for removal, and
    // the link's target outside the work folder must keep its content.
    std::filesystem::create_symlink(ailleurs, travail / "OrbelThumbnail8.bmp");
    std::filesystem::create_directory(travail / "OrbelThumbnail9.bmp");
    testsupport::write_file(impression / "OrbelRendered3.jpg", "old");
    ASSERT_TRUE(m.DebuterCycle());
    EXPECT_FALSE(std::filesystem::exists(travail / "OrbelThumbnail7.bmp"));
    EXPECT_FALSE(std::filesystem::exists(impression / "OrbelRendered3.jpg"));
    EXPECT_TRUE(std::filesystem::exists(travail / "notes.txt"));
    EXPECT_TRUE(std::filesystem::is_symlink(travail / "OrbelThumbnail8.bmp"));
    EXPECT_EQ(testsupport::read_file(ailleurs), "keep");
    EXPECT_TRUE(std::filesystem::is_directory(travail / "OrbelThumbnail9.bmp"));
}

TEST(OrbelScannerV1, WorkFoldersThatCannotBeTheBridgesOwnFailTheInitialisation)
{
    Banc banc;
    const std::string cible = banc.racine.folder("target");
    // The work folder is given as a link to a real directory, which must be refused even though
    // the target exists. WorkingDir must then stay out of the registry, so the engine is not
    // pointed at it.
    std::filesystem::create_directory_symlink(cible, banc.racine.file("link"));
    banc.general("WorkingFolder", banc.racine.file("link"));
    COrbelScannerV1& m = banc.cree();
    EXPECT_FALSE(m.Initialiser());
    EXPECT_FALSE(platform::RegistryStore(banc.registre).getString(banc_orbel::CLE_MERIXORB, "WorkingDir"));

    banc.general("WorkingFolder", banc.racine.file("mine/work"));
    banc.general("PrintFolder", banc.racine.file("mine/print"));
    // This destroys the object m refers to, so only autre is used from here on. The new object
    // reads the changed settings, and the folders it makes lie under a parent, "mine", that did
    // not exist.
    COrbelScannerV1& autre = banc.cree();
    ASSERT_TRUE(autre.Initialiser());
    EXPECT_EQ(autre.Donne_DossierTravail(), banc.racine.file("mine/work"));
    EXPECT_EQ(droits(banc.racine.file("mine/print")), 0700u);
}

TEST(OrbelScannerV1, AnOperationThatHangsEndsTheRendererOnceAndFails)
{
    Banc banc(true, std::chrono::milliseconds(1));
    // The renderer started by Demarrer hangs, while one started after the switch back would not.
    // The start itself succeeds; it is the analysis that gets stuck.
    banc.controle.bloqueRenderer(true);
    COrbelScannerV1& m = banc.cree();
    ASSERT_TRUE(m.Initialiser());
    ASSERT_TRUE(m.Demarrer());
    banc.controle.bloqueRenderer(false);
    Prescan prescan(LARGEUR, HAUTEUR, 100, 200, 300);
    SInfosImageOrbel infos = prescan.infos(1, LARGEUR_HR, HAUTEUR_HR);
    SInfosFilmOrbel film{1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(m.DebuterCycle() && m.AffecterInfosFilm(&film) && m.AjouterInfosImage(&infos));
    const std::uint64_t debut = GetTickCount64();
    // False even if the engine's call returns once the renderer is gone, because a wait that had
    // to end the renderer never reports success.
    EXPECT_FALSE(m.EffectuerAnalysePhoto());
    EXPECT_GE(GetTickCount64() - debut, 60000u) << "the limit of an analysis";
    // Exactly one: a second expiry of the same wait gives up without another kill.
    EXPECT_EQ(banc.compte("AttendreFinOperation Sortie en TIME OUT : Kill du Renderer"), 1);
    CGestionProcess processus;
    ASSERT_TRUE(processus.ListerProcesses());
    // An id of 0 means that no process of that name was found.
    EXPECT_EQ(processus.Donne_IDProcess("Renderer.exe"), 0u);
}

TEST(OrbelScannerV1, AStartFailingOnAHungRendererEndsItAndStartsOnceMore)
{
    Banc banc;
    banc.controle.bloqueRenderer(true);
    COrbelScannerV1& m = banc.cree();
    ASSERT_TRUE(m.Initialiser());
    ASSERT_TRUE(m.Demarrer());
    // Switched off between the two starts: the first renderer is already hanging and makes the
    // second start fail, while the one launched by the retry runs normally.
    banc.controle.bloqueRenderer(false);
    ASSERT_TRUE(m.Demarrer()) << "the hung renderer ended, the engine started again";
    EXPECT_EQ(banc.compte("MO_Init a renvoyé faux, Appel de CorrigerErreurRenderer()"), 1);
    EXPECT_EQ(banc.compte("KILL Renderer OK."), 1);
    EXPECT_EQ(banc.compte("ORBEL Externe (MerixOrb) : Appel MO_Init() à Nouveau..."), 1)
        << "the engine's origin";
    // Two launches in all, the hanging one and its replacement, so the retry happened once and the
    // failed attempt started no renderer of its own.
    EXPECT_EQ(banc.controle.lignes("Renderer started"),
              (std::vector<std::string>{"Renderer started hanging", "Renderer started"}));
}

} // namespace
