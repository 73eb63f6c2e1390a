/*
 * Drives the engine library through its exported functions, as a host program would, and checks
 * return codes, written files and log lines. The fixture loads the library, prepares the two
 * output folders and fills the processing parameters; each test then calls MO_Init where it needs
 * the renderer, analyses small synthetic images and renders or inspects the result. The renderer
 * is observed from outside through CGestionProcess. The control object forces codes, makes the
 * renderer hang and gives back the logged calls.
 */
#include "ControlePartenaires.h"

#include "merixorb/MerixOrb.h"
#include "pixelops/GestionProcess.h"

#include "platform/dynamic_library.h"
#include "platform/paths.h"
#include "rasterlib/Dib.h"
#include "testsupport/Files.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cerrno>
#include <csignal>
#include <future>
#include <string>
#include <vector>

namespace
{

// A preview or full image in the engine's three planes of 16-bit samples.
struct Plans
{
    int largeur;
    int hauteur;
    std::vector<std::uint16_t> echantillons;

    Plans(int width, int height, std::uint16_t red, std::uint16_t green, std::uint16_t blue)
        : largeur(width), hauteur(height), echantillons(3 * static_cast<std::size_t>(width) * height)
    {
        // Samples are stored plane by plane, not pixel by pixel: all red, then all green, then all
        // blue.
        const std::size_t plan = static_cast<std::size_t>(width) * height;
        std::fill_n(echantillons.begin(), plan, red);
        std::fill_n(echantillons.begin() + plan, plan, green);
        std::fill_n(echantillons.begin() + 2 * plan, plan, blue);
    }
    std::uint16_t& at(int plane, int x, int y)
    {
        // In an 8 x 6 image, plane 0 at x 3, y 2 is index 2 * 8 + 3 = 19, and the same pixel in
        // plane 1 is 48 + 19 = 67.
        return echantillons[static_cast<std::size_t>(plane) * largeur * hauteur +
                            static_cast<std::size_t>(y) * largeur + x];
    }
};

// The engine library and its nine functions, ended and unloaded after each test.
class MerixOrbTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Failing here ends SetUp and skips the test body, though TearDown still runs.
        ASSERT_TRUE(library.loadFrom(platform::library_folder(), "MerixOrb.dll")) << library.error();
        init = library.function<decltype(&MO_Init)>("MO_Init");
        analysis = library.function<decltype(&MO_Analysis)>("MO_Analysis");
        render = library.function<decltype(&MO_Render)>("MO_Render");
        cleanup = library.function<decltype(&MO_Cleanup)>("MO_Cleanup");
        uninit = library.function<decltype(&MO_UnInit)>("MO_UnInit");
        getParams = library.function<decltype(&MO_Get_ORBEL_Params)>("MO_Get_ORBEL_Params");
        setParams = library.function<decltype(&MO_Set_ORBEL_Params)>("MO_Set_ORBEL_Params");
        getRegions = library.function<decltype(&MO_GetRegionList)>("MO_GetRegionList");
        freeRegions = library.function<decltype(&MO_FreeRegionList)>("MO_FreeRegionList");
        // The function pointers have different types, so they are cast to void* to be checked in
        // one loop.
        for (void* f : {(void*)init, (void*)analysis, (void*)render, (void*)cleanup, (void*)uninit,
                        (void*)getParams, (void*)setParams, (void*)getRegions, (void*)freeRegions})
            ASSERT_NE(f, nullptr);
        travail = controle.dossier().folder("work");
        impression = controle.dossier().folder("prints");
        dossierTravail = u16(travail);
        dossierImpression = u16(impression);
        // The structure holds raw pointers, so the strings are fixture members that live as long
        // as it does. Assigning to one of them later could move its text and leave the pointer
        // stale.
        parametres.pDossierTravail = dossierTravail.data();
        parametres.pNomImagette = nomImagette.data();
        parametres.pLecteurImpression = dossierImpression.data();
        parametres.pNomRendu = nomRendu.data();
        parametres.Valeur300 = 300;
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped early. A test may have called uninit itself, so
        // this can be a second call.
        if (uninit)
            uninit();
    }

    // Widens byte by byte without decoding, so it suits ASCII paths only.
    static std::u16string u16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    static unsigned long renderer()
    {
        // A new snapshot each time, so the answer reflects the moment of the call; 0 means that no
        // renderer was found.
        CGestionProcess processus;
        EXPECT_TRUE(processus.ListerProcesses());
        return processus.Donne_IDProcess("Renderer.exe");
    }

    static bool tue(unsigned long id)
    {
        // TuerProcess accepts only ids from its own snapshot, so one is taken first.
        CGestionProcess processus;
        return processus.ListerProcesses() && processus.TuerProcess(id);
    }

    // Analyses the images (ids from 1); the series id, 0 on failure.
    int analyse(std::vector<Plans>& images, std::vector<SResultatImageOrbel>& resultats, int fullWidth = 60,
                int fullHeight = 40)
    {
        std::vector<SInfosImageOrbel> infos;
        for (std::size_t i = 0; i < images.size(); ++i)
            infos.push_back({static_cast<std::int32_t>(i + 1), images[i].echantillons.data(),
                             images[i].largeur, images[i].hauteur, fullWidth, fullHeight, 0});
        SSerieImagesOrbel serie{static_cast<std::int32_t>(infos.size()), infos.data()};
        // Sized before its address is taken below; growing it afterwards could move the array the
        // engine writes to.
        resultats.assign(images.size(), SResultatImageOrbel{});
        SResultatsSerieOrbel sortie{static_cast<std::int32_t>(resultats.size()), 0, resultats.data()};
        return analysis(&serie, &parametres, &sortie) == MO_OK ? sortie.IdSerie : 0;
    }

    // The first member is destroyed last, so the control object and its folder outlive the loaded
    // library.
    partners_test::Controle controle;
    platform::DynamicLibrary library;
    decltype(&MO_Init) init = nullptr;
    decltype(&MO_Analysis) analysis = nullptr;
    decltype(&MO_Render) render = nullptr;
    decltype(&MO_Cleanup) cleanup = nullptr;
    decltype(&MO_UnInit) uninit = nullptr;
    decltype(&MO_Get_ORBEL_Params) getParams = nullptr;
    decltype(&MO_Set_ORBEL_Params) setParams = nullptr;
    decltype(&MO_GetRegionList) getRegions = nullptr;
    decltype(&MO_FreeRegionList) freeRegions = nullptr;
    std::string travail;
    std::string impression;
    std::u16string dossierTravail;
    std::u16string dossierImpression;
    // The image id and an extension are added to these names: image 1 gives OrbelThumbnail1.bmp in
    // the work folder and OrbelRendered1.jpg in the print folder.
    std::u16string nomImagette = u"OrbelThumbnail";
    std::u16string nomRendu = u"OrbelRendered";
    SParametresTraitementOrbel parametres{};
};

TEST_F(MerixOrbTest, AnalysisGivesTheSeriesAndOneResultPerImageFromItsPreview)
{
    EXPECT_EQ(analysis(nullptr, &parametres, nullptr), MO_GENERAL_ERROR) << "refused before MO_Init";
    ASSERT_EQ(init(24, 1, 0, 24, 1, 0), MO_OK);
    // Kept so that the end of the test can ask about this very process.
    const unsigned long pid = renderer();
    EXPECT_NE(pid, 0u) << "renderer started";

    std::vector<Plans> images{Plans(8, 6, 32768, 32768, 32768), Plans(8, 6, 60000, 50000, 40000)};
    // One black red sample makes the second frame uneven. It lowers the red mean from 60000 to 47
    // * 60000 / 48 = 58750, and (58750 - 40000) / 256 = 73.2 gives the 73 expected below.
    images[1].at(0, 3, 2) = 0;
    std::vector<SResultatImageOrbel> resultats;
    const int serie = analyse(images, resultats);
    ASSERT_NE(serie, 0);
    EXPECT_EQ(resultats[0].IdFrame, 1);
    EXPECT_EQ(resultats[0].bFlag, 0) << "a flat frame holds no photo";
    // 32768 / 256 = 128, the level shared by all three planes, and equal red and blue give the
    // difference of 0 that follows.
    EXPECT_EQ(resultats[0].Valeur1, 128);
    EXPECT_EQ(resultats[0].Valeur2, 0);
    EXPECT_FLOAT_EQ(resultats[0].Niveau, 0.0f);
    EXPECT_EQ(resultats[1].IdFrame, 2);
    EXPECT_EQ(resultats[1].bFlag, 1);
    EXPECT_EQ(resultats[1].Valeur2, 73) << "(red mean 58750 - blue mean 40000) / 256";
    EXPECT_FLOAT_EQ(resultats[1].Niveau, 1.0f);

    std::vector<SResultatImageOrbel> autres;
    // The first series is still open, so the same images must get an id of their own.
    const int suivante = analyse(images, autres);
    EXPECT_NE(suivante, 0);
    EXPECT_NE(suivante, serie);
    EXPECT_EQ(cleanup(serie), MO_OK);
    // The first cleanup removed the series, so its id is no longer known.
    EXPECT_EQ(cleanup(serie), MO_INVALID_SERIES_ID);

    EXPECT_EQ(uninit(), MO_OK);
    // Signal 0 would still succeed on a zombie; failing with ESRCH shows that the child was reaped
    // as well as killed.
    EXPECT_EQ(::kill(static_cast<pid_t>(pid), 0), -1) << "renderer ended and reaped";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_EQ(renderer(), 0u);
}

TEST_F(MerixOrbTest, ThumbnailsAndPrintsDecodeToTheAskedSize)
{
    ASSERT_EQ(init(24, 1, 0, 24, 1, 0), MO_OK);
    // 12-bit samples of a slide: a quarter, a half and three quarters of the range.
    std::vector<Plans> previews{Plans(7, 5, 0x400, 0x800, 0xC00)};
    // One pixel at the top of the 12-bit range, so that the addition of a positive correction can
    // be seen to stop at 255.
    previews[0].at(0, 0, 0) = 0xFFF;
    std::vector<SResultatImageOrbel> resultats;
    // With 1 the samples keep their sense; with 0, further down, they are inverted.
    parametres.CodeMedia = 1;
    // The preview is 7 x 5 and the full image is declared as 61 x 43. Odd widths make the BMP rows
    // need padding.
    const int serie = analyse(previews, resultats, 61, 43);
    ASSERT_NE(serie, 0);

    // After the samples come the correction flag, red 10, green -20, blue 5 and neutral 3, then
    // output 0 for the thumbnail. The neutral value adds to each colour: red 13, green -17, blue
    // 8.
    SCorrectionImageOrbel imagette{serie, 1, previews[0].echantillons.data(), 1, 10, -20, 5, 3, 0};
    ASSERT_EQ(render(&imagette, 0), MO_OK);
    CDib bmp;
    ASSERT_TRUE(bmp.ReadBMP((travail + "/OrbelThumbnail1.bmp").c_str()));
    EXPECT_EQ(bmp.Width(), 7);
    EXPECT_EQ(bmp.Height(), 5);
    EXPECT_EQ(bmp.BitCount(), 24);
    // 7 pixels of 3 bytes make 21, rounded up to a multiple of 4.
    EXPECT_EQ(bmp.Pitch(), 24);
    // Blue, green, red of the top-left pixel, then of its neighbour: the 12-bit range spread over
    // 8 bits, moved by N + colour.
    const unsigned char* coin = bmp.PixelPtrTopLeft(0, 0);
    // The red sample 0xFFF is already 255 before its 13 is added, so it stays at 255.
    EXPECT_EQ((std::vector<int>{coin[0], coin[1], coin[2]}), (std::vector<int>{191 + 8, 128 - 17, 255}));
    const unsigned char* voisin = bmp.PixelPtrTopLeft(1, 0);
    // 0x400 * 255 / 4095 = 63.8 gives 64, 0x800 gives 128 and 0xC00 gives 191, each moved by its
    // correction. Red is last because BMP pixels are stored blue first.
    EXPECT_EQ((std::vector<int>{voisin[0], voisin[1], voisin[2]}),
              (std::vector<int>{191 + 8, 128 - 17, 64 + 13}));

    // The samples have the full size declared to the analysis, and the final 1 in the request
    // selects the print output.
    Plans complet(61, 43, 0x2000, 0x3000, 0x4000);
    SCorrectionImageOrbel tirage{serie, 1, complet.echantillons.data(), 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(render(&tirage, 0), MO_OK);
    const std::string jpeg = testsupport::read_file(impression + "/OrbelRendered1.jpg");
    ASSERT_FALSE(jpeg.empty());
    tjhandle decodeur = tjInitDecompress();
    int largeur = 0;
    int hauteur = 0;
    int echantillonnage = 0;
    int couleurs = 0;
    // Only the header is read; it is enough to prove a valid JPEG start and to give the size.
    EXPECT_EQ(tjDecompressHeader3(decodeur, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                                  &largeur, &hauteur, &echantillonnage, &couleurs),
              0);
    tjDestroy(decodeur);
    EXPECT_EQ(largeur, 61);
    EXPECT_EQ(hauteur, 43);

    // A copy of a request that worked, with one field changed, so the code returned can have no
    // other cause. The series holds image 1 alone.
    SCorrectionImageOrbel inconnue = imagette;
    inconnue.IdImage = 2;
    EXPECT_EQ(render(&inconnue, 0), MO_INVALID_IMAGE_INDEX);
    // Restored first, so that the wrong series id is the sole fault in the next request.
    inconnue = imagette;
    inconnue.IdSerie = serie + 7;
    EXPECT_EQ(render(&inconnue, 0), MO_INVALID_SERIES_ID);

    // A colour negative comes out positive: the same samples, inverted.
    parametres.CodeMedia = 0;
    const int negatifs = analyse(previews, resultats, 61, 43);
    ASSERT_NE(negatifs, 0);
    SCorrectionImageOrbel negatif{negatifs, 1, previews[0].echantillons.data(), 0, 0, 0, 0, 0, 0};
    // Writes to the same file name as the first thumbnail, so the bitmap has to be read again.
    ASSERT_EQ(render(&negatif, 0), MO_OK);
    ASSERT_TRUE(bmp.ReadBMP((travail + "/OrbelThumbnail1.bmp").c_str()));
    // The second pixel is used because the first has the altered red sample. Inverting 0xC00,
    // 0x800 and 0x400 leaves 1023, 2047 and 3071 of 4095, which scale to 64, 127 and 191.
    const unsigned char* inverse = bmp.PixelPtrTopLeft(1, 0);
    EXPECT_EQ((std::vector<int>{inverse[0], inverse[1], inverse[2]}), (std::vector<int>{64, 127, 191}));
}

TEST_F(MerixOrbTest, ParametersAndRegionListsBelongWhereTheySay)
{
    SParametresOrbel courants{};
    // Called without MO_Init: parameters and region lists do not need the renderer.
    ASSERT_EQ(getParams(&courants), MO_OK);
    EXPECT_GE(courants.EchelleTons, 1);

    SListeRegionsOrbel negatif{};
    SListeRegionsOrbel inversible{};
    ASSERT_EQ(getRegions(&negatif, 0), MO_OK);
    // Both lists are held at the same time, so that freeing one can be shown to leave the other
    // valid.
    ASSERT_EQ(getRegions(&inversible, 1), MO_OK);
    ASSERT_GT(negatif.NbRegions, 0);
    ASSERT_NE(negatif.pRegions, nullptr);
    // A contrast id counts only within its own region, so region and contrast must match together.
    bool courantTrouve = false;
    for (int i = 0; i < negatif.NbRegions; ++i)
    {
        const SRegionOrbel& region = negatif.pRegions[i];
        EXPECT_NE(region.pNom, nullptr);
        for (int c = 0; c < region.NbContrastes; ++c)
            courantTrouve = courantTrouve || (region.IdRegion == courants.RegionNegatif &&
                                              region.pContrastes[c].IdContraste == courants.ContrasteNegatif);
    }
    EXPECT_TRUE(courantTrouve) << "the current negative pair is one the list offers";

    SParametresOrbel nouveaux = courants;
    // Zero lies below the lowest tone scale accepted. The next attempt corrects it and breaks the
    // region instead, so each refusal has one cause.
    nouveaux.EchelleTons = 0;
    EXPECT_EQ(setParams(&nouveaux, 0), MO_INVALID_TONE_SCALE_VALUE);
    nouveaux.EchelleTons = 3;
    nouveaux.RegionInversible = 999;
    EXPECT_EQ(setParams(&nouveaux, 0), MO_FAILED_TO_GET_REGION_PROFILE);
    // Both ids come from the list the engine gave for kind 1, so the pair is one it must accept.
    nouveaux.RegionInversible = inversible.pRegions[0].IdRegion;
    nouveaux.ContrasteInversible = inversible.pRegions[0].pContrastes[0].IdContraste;
    nouveaux.DecalageCyan = 1.5f;
    ASSERT_EQ(setParams(&nouveaux, 0), MO_OK);
    SParametresOrbel relus{};
    // Read back into a separate structure, so the values must come from the engine and not from
    // the one just sent.
    ASSERT_EQ(getParams(&relus), MO_OK);
    EXPECT_EQ(relus.EchelleTons, 3);
    EXPECT_FLOAT_EQ(relus.DecalageCyan, 1.5f);

    EXPECT_EQ(freeRegions(&negatif), MO_OK);
    // Freeing clears the caller's pointer, and the engine then refuses the emptied list.
    EXPECT_EQ(negatif.pRegions, nullptr);
    EXPECT_NE(freeRegions(&negatif), MO_OK) << "a list is freed once";
    EXPECT_EQ(freeRegions(&inversible), MO_OK);
}

TEST_F(MerixOrbTest, ForcedCodesAnswerWithoutWorkAndEveryCallIsLogged)
{
    ASSERT_EQ(init(24, 1, 0, 24, 1, 0), MO_OK);
    std::vector<Plans> previews{Plans(4, 3, 1000, 2000, 3000)};
    std::vector<SResultatImageOrbel> resultats;
    const int serie = analyse(previews, resultats);
    ASSERT_NE(serie, 0);
    // From here the call answers 600 whatever the request is; the missing thumbnail shows that no
    // rendering took place.
    controle.force("MO_Render", 600);
    SCorrectionImageOrbel imagette{serie, 1, previews[0].echantillons.data(), 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(render(&imagette, 0), 600);
    EXPECT_FALSE(std::filesystem::exists(travail + "/OrbelThumbnail1.bmp"));
    controle.libere("MO_Render");
    EXPECT_EQ(render(&imagette, 0), MO_OK);
    // The refused call is logged like the good one, which is why two MO_Init lines are expected at
    // the end.
    EXPECT_EQ(init(23, 1, 0, 24, 1, 0), MO_THUMB_BITSPERPIX_INVALID);
    // The forced call and the real one leave the same line: series id, image 1, then zeros for
    // output, correction, neutral, red, green, blue and option.
    EXPECT_EQ(controle.lignes("MO_Render"),
              (std::vector<std::string>{"MO_Render " + std::to_string(serie) + " 1 0 0 0 0 0 0 0",
                                        "MO_Render " + std::to_string(serie) + " 1 0 0 0 0 0 0 0"}));
    EXPECT_EQ(controle.lignes("MO_Init").size(), 2u);
}

TEST_F(MerixOrbTest, AHungRendererHoldsOperationsUntilItIsEnded)
{
    // Set before init, because the hang mark is given to the renderer when it is started.
    controle.bloqueRenderer(true);
    ASSERT_EQ(init(24, 1, 0, 24, 1, 0), MO_OK);
    // Lifting the request does not free the renderer already running, as the mark is on its
    // command line; it lets the next one start normally.
    controle.bloqueRenderer(false);
    const unsigned long pid = renderer();
    ASSERT_NE(pid, 0u);
    EXPECT_EQ(init(24, 1, 0, 24, 1, 0), MO_CRT_RENDERER_INST_FAILED) << "while the hung renderer lives";

    std::vector<Plans> previews{Plans(4, 3, 1000, 2000, 3000)};
    std::vector<SResultatImageOrbel> resultats;
    // Run on another thread because the call blocks. It uses previews and resultats by reference,
    // so the test leaves both alone until get() returns.
    auto bloquee = std::async(std::launch::async, [&] { return analyse(previews, resultats); });
    // Still waiting after 50 ms, where the other tests get their answer directly.
    EXPECT_EQ(bloquee.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    ASSERT_TRUE(tue(pid));
    // analyse turns the error code into 0; get() also makes sure that the thread is done with the
    // shared vectors.
    EXPECT_EQ(bloquee.get(), 0) << "the operation fails once the renderer is gone";

    ASSERT_EQ(init(24, 1, 0, 24, 1, 0), MO_OK) << "a new renderer that works";
    EXPECT_NE(renderer(), pid);
    EXPECT_NE(analyse(previews, resultats), 0);
    // Both texts begin with the words asked for. Exactly two lines also show that the refused init
    // started no renderer.
    EXPECT_EQ(controle.lignes("Renderer started"),
              (std::vector<std::string>{"Renderer started hanging", "Renderer started"}));
}

} // namespace
