/*
 * Drives the film analysis through the callback record that the driver receives, and checks both
 * what reaches the modules and what comes back. Pilote wraps the callbacks; two benches derive
 * from it and fill its record from a started manager, one with recording modules, the other with
 * the real film exposure module. A session runs in a fixed order: open an order, open a film, add
 * images, close the film, analyse, then query or render photos by index. The recording bench shows
 * which values are translated or refused before a module sees them; the film bench checks pixels,
 * tables and error codes.
 */
#include "AnalyseFixtures.h"

#include "autobalance/AnalyseAE.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using fixtures::DossierAnalyse;
using fixtures::Modules;
using fixtures::Prescan;
using fixtures::Scan16;
using fixtures::Sortie24;
using namespace erreur_analyse;

using MessagesInstalles = platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box>;

// The driver's view: a record filled by the context of a started analysis manager.
struct Pilote
{
    // Empty until the derived bench's constructor calls GetIAInterface, so none of the helpers
    // below may be called before that. The context word goes back as the first argument of each
    // callback.
    _GIAInterface gia{};

    bool ouvreOrdre(int media, int document)
    {
        GIAOpenOrderParam p{media, document};
        return gia.cbOpenOrder(gia.pContext, &p);
    }
    bool fermeOrdre()
    {
        GIACloseOrderParam p{};
        return gia.cbCloseOrder(gia.pContext, &p);
    }
    // The default size is that of scene(), 200 by 120, so a film opened without arguments suits
    // those prescans.
    bool ouvreFilm(int largeur = 200, int hauteur = 120)
    {
        GIAOpenFilmParam p{};
        p.nPrescanWidth = largeur;
        p.nPrescanHeight = hauteur;
        return gia.cbOpenFilm(gia.pContext, &p);
    }
    bool ajoute(ALGImage* image)
    {
        GIAAddImageParam p{};
        return gia.cbAddImage(gia.pContext, image, &p);
    }
    bool fermeFilm()
    {
        GIACloseFilmParam p{};
        return gia.cbCloseFilm(gia.pContext, &p);
    }
    bool analyse()
    {
        GIAProcessAnalysis p{0, 0, 1};
        return gia.cbProcessAnalysis(gia.pContext, &p);
    }
    bool ouvert()
    {
        // The callback's return value says whether the question could be answered; the answer
        // itself comes back through the pointer. Both are needed, since a closed order is still a
        // successful call.
        bool o = false;
        EXPECT_TRUE(gia.cbIsOrderOpened(gia.pContext, &o));
        return o;
    }
    // Runs a whole film inside an order that is already open. The film takes its size from the
    // first prescan, so the vector must not be empty and its prescans should share one size. The
    // reference is not const because the analysis may rewrite the caller's words, as the positive
    // film test checks.
    bool film(std::vector<Prescan>& prescans)
    {
        if (!ouvreFilm(prescans.front().largeur, prescans.front().hauteur))
            return false;
        for (Prescan& p : prescans)
        {
            if (!ajoute(p.descripteur()))
                return false;
        }
        return fermeFilm() && analyse();
    }
    bool renduPrescan(int index, ALGImage* sortie)
    {
        // A value of 1 asks for the corrected rendering; the recording module sees it as bRendu
        // true, while 2 gives false.
        GIAPrescanRenderParam p{};
        p.nRender = 1;
        return gia.cbRenderPrescan(gia.pContext, index, &p, sortie);
    }
    bool renduScan(int index, ALGImage* scan, ALGImage* sortie, int option1 = 0,
                   GIAScanRenderInfo* info = nullptr)
    {
        // The output record is replaced by a local one when the caller has no interest in it, so
        // the callback is never handed a null info pointer from here.
        GIAScanRenderParam p{};
        p.nOption1 = option1;
        GIAScanRenderInfo local{};
        return gia.cbRenderScan(gia.pContext, index, scan, &p, sortie, info ? info : &local);
    }
    GIAPhotoInfo infoPhoto(int index)
    {
        // EXPECT_TRUE records a failure without stopping, so a refused query still returns a
        // record. Tests that expect a refusal therefore call the callback directly.
        GIAPhotoInfo info{};
        EXPECT_TRUE(gia.cbGetAnalysedPhotoInfo(gia.pContext, index, &info));
        return info;
    }
};

// Recording modules behind every valid combination.
struct BancEnregistreur : Pilote
{
    CAnalysisManager manager;
    Modules modules;

    BancEnregistreur()
    {
        // The table must be filled and the recorders installed before loading, which creates the
        // modules. With all twelve combinations on film exposure, any valid order lands in module
        // 0, whose journal entries begin with "0:".
        for (int d = 0; d < 4; ++d)
            for (int m = 0; m < 3; ++m)
                manager.SetAnalysis(d, m, analyse::FILM_EXPOSURE);
        CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
        modules.installe(g);
        SParamInitLib init{};
        EXPECT_TRUE(g.ChargeLibrairiesDisponibles() && g.Init(&init) && g.Start());
        manager.GetAnalysisContext()->GetIAInterface(gia);
    }
    fixtures::ModuleEnregistreur& module() { return *modules.parType[0]; }
    bool analyseFactice()
    {
        // The descriptor has no pixels behind it, which is enough for modules that just record.
        // Its flags and format must still be a pair that the context accepts, or the chain stops
        // at ajoute.
        ALGImage image{};
        image.dwFlags = 0x4F;
        image.dwFormat = ALG_FORMAT_PACKED30;
        return ouvreOrdre(0, 0) && ouvreFilm() && ajoute(&image) && fermeFilm() && analyse();
    }
};

TEST(Contexte, ANullContextWordAnswersFalseEverywhere)
{
    // A complete analysis comes first, so that the step rules would let the queries and renderings
    // through and the null context is what makes them fail.
    BancEnregistreur banc;
    ASSERT_TRUE(banc.analyseFactice());
    _GIAInterface gia = banc.gia;
    gia.pContext = nullptr;
    GIAOpenOrderParam ordre{0, 0};
    GIACloseOrderParam ferme{};
    GIAOpenFilmParam film{};
    GIACloseFilmParam fermeFilm{};
    GIAAddImageParam ajout{};
    GIAProcessAnalysis analyse{};
    GIAPhotoInfo photo{};
    GIAScanRenderParam scan{};
    GIAScanRenderInfo infoScan{};
    GIAPrescanRenderParam prescan{};
    GIAAnalysisInfo info{};
    GIASpotParam spot{};
    ALGImage image{};
    bool ouvert = false;
    EXPECT_FALSE(gia.cbOpenOrder(nullptr, &ordre));
    EXPECT_FALSE(gia.cbCloseOrder(nullptr, &ferme));
    EXPECT_FALSE(gia.cbOpenFilm(nullptr, &film));
    EXPECT_FALSE(gia.cbCloseFilm(nullptr, &fermeFilm));
    EXPECT_FALSE(gia.cbAddImage(nullptr, &image, &ajout));
    EXPECT_FALSE(gia.cbProcessAnalysis(nullptr, &analyse));
    EXPECT_FALSE(gia.cbGetAnalysedPhotoInfo(nullptr, 0, &photo));
    EXPECT_FALSE(gia.cbRenderScan(nullptr, 0, &image, &scan, &image, &infoScan));
    EXPECT_FALSE(gia.cbRenderPrescan(nullptr, 0, &prescan, &image));
    EXPECT_FALSE(gia.cbUnrenderedPrescan(nullptr, 0, &image));
    EXPECT_FALSE(gia.cbGetAnalysisInfo(nullptr, &info));
    EXPECT_FALSE(gia.cbIsOrderOpened(nullptr, &ouvert));
    EXPECT_FALSE(gia.cbSetSpotParam(nullptr, 0, &spot));
}

// media and document are the driver's numbers; documentModule is the document the module should
// receive, and is read only when the order is expected to open.
struct CasOrdre
{
    int media;
    int document;
    bool ouvert;
    int documentModule;
};

class OuvertureOrdre : public ::testing::TestWithParam<CasOrdre>
{
};

TEST_P(OuvertureOrdre, MapsTheDriversDocuments)
{
    BancEnregistreur banc;
    EXPECT_EQ(banc.ouvreOrdre(GetParam().media, GetParam().document), GetParam().ouvert);
    EXPECT_EQ(banc.ouvert(), GetParam().ouvert);
    if (!GetParam().ouvert)
    {
        // Start is still the last journal entry, which proves that the refused order never reached
        // the module.
        EXPECT_EQ(banc.modules.journal.back(), "0:Start");
        return;
    }
    EXPECT_EQ(banc.module().ordre.Document, GetParam().documentModule);
    EXPECT_EQ(banc.module().ordre.Media, GetParam().media);
    EXPECT_TRUE(banc.fermeOrdre());
    EXPECT_FALSE(banc.ouvert());
}

// The driver numbers documents 0 to 3 and media 0 to 2. The refused cases step just outside:
// document 4, media 3 and media -1.
INSTANTIATE_TEST_SUITE_P(Documents, OuvertureOrdre,
                         ::testing::Values(CasOrdre{0, 0, true, analyse::DOC_135},
                                           CasOrdre{0, 1, true, analyse::DOC_120},
                                           CasOrdre{2, 2, true, analyse::DOC_APS},
                                           CasOrdre{1, 3, true, analyse::DOC_DIAPO}, CasOrdre{0, 4, false, 0},
                                           CasOrdre{3, 0, false, 0}, CasOrdre{-1, 0, false, 0}));

// One descriptor and whether the context should pass it on to the module.
struct CasImage
{
    std::uint32_t flags;
    std::uint32_t format;
    bool passee;
};

class AjoutImage : public ::testing::TestWithParam<CasImage>
{
};

TEST_P(AjoutImage, PassesOnlyPackedImagesWithTheirFields)
{
    BancEnregistreur banc;
    ASSERT_TRUE(banc.ouvreOrdre(0, 0));
    ASSERT_TRUE(banc.ouvreFilm());
    ALGImage image{};
    image.dwFlags = GetParam().flags;
    image.dwFormat = GetParam().format;
    EXPECT_EQ(banc.ajoute(&image), GetParam().passee);
    // Compares two booleans, so a refused image must also be absent from the end of the journal:
    // returning false after forwarding it would fail here.
    EXPECT_EQ(banc.modules.journal.back() == "0:AjouteImage", GetParam().passee);
    EXPECT_FALSE(banc.ajoute(nullptr));
    EXPECT_FALSE(banc.gia.cbAddImage(banc.gia.pContext, &image, nullptr));
}

// Among the packed cases the deciding bit is 0x40: 0xCF and 0x4F have it and pass, 0x8F and 0x0F
// lack it and fail. Bit 0x80 changes nothing. The last case has the right flags but a planar
// format.
INSTANTIATE_TEST_SUITE_P(Formats, AjoutImage,
                         ::testing::Values(CasImage{0xCF, ALG_FORMAT_PACKED30, true},
                                           CasImage{0x4F, ALG_FORMAT_PACKED30, true},
                                           // Without its byte size an image cannot be read safely.
                                           CasImage{0x8F, ALG_FORMAT_PACKED30, false},
                                           CasImage{0x0F, ALG_FORMAT_PACKED30, false},
                                           CasImage{0x4F, ALG_FORMAT_PLANAR16, false}));

TEST(Contexte, PrescanValuesReachTheModuleWithTheMiddleTwoExchanged)
{
    BancEnregistreur banc;
    ASSERT_TRUE(banc.analyseFactice());
    GIAPrescanRenderParam p{};
    p.nRender = 1;
    // Five different values make any exchange visible: 1, 2, 3, 4, 5 must arrive as 1, 3, 2, 4, 5,
    // with indexes 1 and 2 swapped.
    for (int i = 0; i < 5; ++i)
        p.dValues[i] = i + 1;
    ALGImage sortie{};
    EXPECT_TRUE(banc.gia.cbRenderPrescan(banc.gia.pContext, 0, &p, &sortie));
    const double attendues[5] = {1, 3, 2, 4, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(banc.module().rendu.Valeurs[i], attendues[i]);
    EXPECT_TRUE(banc.module().rendu.bRendu);
    // The request is not a plain nonzero test: 2 is accepted, yet reaches the module as no
    // rendering.
    p.nRender = 2;
    EXPECT_TRUE(banc.gia.cbRenderPrescan(banc.gia.pContext, 0, &p, &sortie));
    EXPECT_FALSE(banc.module().rendu.bRendu);
    EXPECT_FALSE(banc.gia.cbRenderPrescan(banc.gia.pContext, 0, nullptr, &sortie));
}

TEST(Contexte, PhotoInfo)
{
    BancEnregistreur banc;
    ASSERT_TRUE(banc.analyseFactice());
    GIAPhotoInfo info;
    // The 0x55 pattern tells an untouched record from a cleared one. A negative index is refused
    // before the record is written, so the pattern survives; when the module itself refuses,
    // further down, the record has already been zeroed.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_FALSE(banc.gia.cbGetAnalysedPhotoInfo(banc.gia.pContext, -1, &info));
    EXPECT_EQ(info.nNotAnalysed, 0x55555555);

    // The flag is inverted on the way out: bPhoto true gives nNotAnalysed 0, and false gives 1.
    // The 9 is not passed on, so nValue stays 0, while 1234 arrives unchanged as the photo data.
    banc.module().statusPhoto = SInfosStatusPhoto{true, 9, 1234};
    info = banc.infoPhoto(0);
    EXPECT_EQ(info.nNotAnalysed, 0);
    EXPECT_EQ(info.nValue, 0);
    EXPECT_EQ(info.pPhotoData, 1234);
    banc.module().statusPhoto.bPhoto = false;
    EXPECT_EQ(banc.infoPhoto(0).nNotAnalysed, 1);

    // A refusal leaves the answer zeroed.
    banc.module().refus = {"DonneStatusPhoto"};
    std::memset(&info, 0x55, sizeof info);
    EXPECT_FALSE(banc.gia.cbGetAnalysedPhotoInfo(banc.gia.pContext, 0, &info));
    EXPECT_EQ(info.nNotAnalysed, 0);
}

TEST(Contexte, AnalysisInfoAndSpots)
{
    BancEnregistreur banc;
    GIAAnalysisInfo info{};
    // Before an order is open there is nothing to describe and the call fails. After ouvreOrdre
    // the same call succeeds and overwrites the 0x55 filling, including the fields that must read
    // 0.
    EXPECT_FALSE(banc.gia.cbGetAnalysisInfo(banc.gia.pContext, &info));
    ASSERT_TRUE(banc.ouvreOrdre(0, 0));
    std::memset(&info, 0x55, sizeof info);
    EXPECT_TRUE(banc.gia.cbGetAnalysisInfo(banc.gia.pContext, &info));
    EXPECT_EQ(info.nValue3, 7);
    EXPECT_EQ(info.nReserved0, 0);
    EXPECT_EQ(info.nRendersScanToFile, 0);
    // A null spot record is accepted with true, and the order stays open afterwards.
    EXPECT_TRUE(banc.gia.cbSetSpotParam(banc.gia.pContext, 3, nullptr));
    EXPECT_TRUE(banc.ouvert());
}

TEST(Contexte, ADestinationThatDoesNotFitIsRefused)
{
    BancEnregistreur banc;
    ASSERT_TRUE(banc.analyseFactice());
    // The module names an output file, so a render with a null output image can succeed; what is
    // left to decide the result is the destination text.
    banc.module().sortieScan = "fichier.jpg";
    GIAScanRenderParam p{};
    // Filling the whole array leaves no terminator, so the text has no end inside its field and
    // the call is refused. Ending it at index 259 leaves 259 characters, which are accepted.
    std::memset(p.szDestination, 'a', sizeof p.szDestination);
    ALGImage scan{};
    GIAScanRenderInfo info{};
    EXPECT_FALSE(banc.gia.cbRenderScan(banc.gia.pContext, 0, &scan, &p, nullptr, &info));
    p.szDestination[259] = '\0';
    EXPECT_TRUE(banc.gia.cbRenderScan(banc.gia.pContext, 0, &scan, &p, nullptr, &info));
    EXPECT_STREQ(info.szOutput, "fichier.jpg");
}

// The real film exposure module behind the shipped constants.
struct BancFilm : Pilote
{
    // Declaration order matters here: the message service must exist before installes takes its
    // address, and members are destroyed in reverse, so the manager goes away while the service is
    // still installed.
    platform::MemoryMessageBox messages;
    MessagesInstalles installes{&messages};
    DossierAnalyse dossier;
    CAnalysisManager manager;

    explicit BancFilm(const std::string& ae = "")
    {
        // The replacement Ae.cst has to be written before Init is given the constants folder. An
        // empty argument keeps the file that the fixture provides.
        if (!ae.empty())
            dossier.ecrit("Ae.cst", ae);
        EXPECT_TRUE(manager.Init(dossier.constantes, dossier.parametres));
        EXPECT_TRUE(manager.GetGestionnaireAnalyse()->Start());
        manager.GetAnalysisContext()->GetIAInterface(gia);
    }
    CAnalyseAE& module()
    {
        // The unchecked cast holds because this bench installs no factory of its own, so the film
        // exposure slot contains the real module.
        return *static_cast<CAnalyseAE*>(
            manager.GetGestionnaireAnalyse()->GetLibrairie(analyse::FILM_EXPOSURE));
    }
};

// Dark left half, bright right half, in 10-bit codes three times the 8-bit levels.
Prescan scene(int largeur = 200, int hauteur = 120)
{
    // The left half is 90, 120, 150, or levels 30, 40, 50; the right half, from x = largeur / 2,
    // is 360, 420, 450, or levels 120, 140, 150.
    Prescan p(largeur, hauteur, 90, 120, 150);
    p.peint(largeur / 2, 0, largeur, hauteur, 360, 420, 450);
    return p;
}

TEST(ContexteFilm, PackedCodesBecomeEightBitPixels)
{
    BancFilm banc;
    // Dividing by three gives 300 / 3 = 100 for the middle channel. 900 / 3 = 300 is above a byte
    // and is held at 255, and the 4095 channel ends at 255 too.
    std::vector<Prescan> prescans{Prescan(40, 30, 900, 300, 4095)};
    ASSERT_TRUE(banc.ouvreOrdre(0, 0));
    ASSERT_TRUE(banc.film(prescans));
    Sortie24 sortie(40, 30);
    // The callback redirects pPixels to a buffer other than the caller's, so it works on a copy of
    // the descriptor and the original still points at the caller's bytes. Both buffers must then
    // hold the same picture.
    ALGImage image = sortie.image;
    ASSERT_TRUE(banc.gia.cbUnrenderedPrescan(banc.gia.pContext, 0, &image));
    const unsigned char* p = static_cast<const unsigned char*>(image.pPixels);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 100, 255}));
    EXPECT_NE(image.pPixels, sortie.octets.data());
    // The caller's own bitmap, which the driver reads back, holds the same pixels.
    EXPECT_EQ(sortie.pixel(0, 29), (std::vector<int>{255, 100, 255}));
    // A wrong size gets nothing.
    Sortie24 autre(41, 30);
    EXPECT_FALSE(banc.gia.cbUnrenderedPrescan(banc.gia.pContext, 0, &autre.image));
}

TEST(ContexteFilm, AFilmIsAnalysedAndItsPrescansRendered)
{
    BancFilm banc;
    std::vector<Prescan> prescans{scene(), scene(), scene()};
    ASSERT_TRUE(banc.ouvreOrdre(0, 0));
    ASSERT_TRUE(banc.film(prescans));
    for (int i = 0; i < 3; ++i)
    {
        const GIAPhotoInfo info = banc.infoPhoto(i);
        EXPECT_EQ(info.nNotAnalysed, 0);
        // Stops the test at a zero here, because the value is turned into a pointer further down.
        ASSERT_NE(info.pPhotoData, 0);
    }
    GIAPhotoInfo hors{};
    EXPECT_FALSE(banc.gia.cbGetAnalysedPhotoInfo(banc.gia.pContext, 3, &hors));

    Sortie24 sortie(200, 120);
    ASSERT_TRUE(banc.renduPrescan(1, &sortie.image));
    // x = 10 lies in the dark half and x = 190 in the bright one, the border being at 100. The
    // test asks that rendering keep their order, not that it give exact levels.
    const auto sombre = sortie.pixel(10, 60);
    const auto clair = sortie.pixel(190, 60);
    EXPECT_LT(sombre[1], clair[1]);
    // The photo data is an address carried as an integer. It points at 3072 bytes, three channels
    // of 1024 entries, one for each 10-bit code.
    const auto* tables = reinterpret_cast<const unsigned char*>(banc.infoPhoto(1).pPhotoData);
    EXPECT_EQ(std::memcmp(tables, banc.module().Donne_Calculateur().Donne_pAEOutput()->TableExposition, 3072),
              0);

    // The picture takes 200 * 3 * 120 = 72000 bytes; a buffer of 71999 must be refused.
    Sortie24 petite(200, 120, 200 * 3 * 120 - 1);
    EXPECT_FALSE(banc.renduPrescan(0, &petite.image));
    GIAAnalysisInfo info{};
    ASSERT_TRUE(banc.gia.cbGetAnalysisInfo(banc.gia.pContext, &info));
    EXPECT_EQ(info.dValue1, 1.0);
    EXPECT_EQ(info.nValue3, 100);
}

TEST(ContexteFilm, AFilmWithoutImageCannotClose)
{
    BancFilm banc;
    ASSERT_TRUE(banc.ouvreOrdre(0, 0));
    ASSERT_TRUE(banc.ouvreFilm());
    // Closing is refused by the step rules, which leaves ETAPE as the error. RestartIfError then
    // recovers, at the price of the open order: the driver has to open a new one.
    EXPECT_FALSE(banc.fermeFilm());
    EXPECT_EQ(banc.manager.GetGestionnaireAnalyse()->Donne_CodeErreur(), ETAPE);
    EXPECT_TRUE(banc.manager.RestartIfError());
    EXPECT_FALSE(banc.ouvert());
}

// enBas is true when row 0 of the scan should land in the last output row. APS has it there by
// default and 135 does not, and option1 = 1 reverses either choice.
struct CasLignes
{
    int document;
    int option1;
    bool enBas;
};

class LignesScan : public ::testing::TestWithParam<CasLignes>
{
};

TEST_P(LignesScan, LandInTheBitmapRowsOfTheFilmFormat)
{
    BancFilm banc;
    std::vector<Prescan> prescans{scene(40, 30)};
    ASSERT_TRUE(banc.ouvreOrdre(0, GetParam().document));
    ASSERT_TRUE(banc.film(prescans));
    // The photo's tables end in white; everything else is black.
    auto* tables = reinterpret_cast<unsigned char*>(banc.infoPhoto(0).pPhotoData);
    // Rendering reads the very tables whose address the driver received, so writing here changes
    // the picture. Entry 1023 of each channel becomes 255 and the others 0, which leaves just
    // black and white.
    std::memset(tables, 0, 3072);
    for (int c = 0; c < 3; ++c)
        tables[c * 1024 + 1023] = 255;
    // A scan code is divided by four to index the table: the first row's 4095 gives entry 1023,
    // hence 255, and the 0 of the other rows gives 0.
    Scan16 scan(40, 30, 0, 0, 0);
    for (int x = 0; x < 40; ++x)
        for (int plan = 0; plan < 3; ++plan)
            scan.plan(plan, x, 0) = 4095;
    Sortie24 sortie(40, 30);
    ASSERT_TRUE(banc.renduScan(0, &scan.image, &sortie.image, GetParam().option1));
    // The opposite row is checked as well, so a picture that came out white throughout would not
    // pass.
    const int blanche = GetParam().enBas ? 29 : 0;
    EXPECT_EQ(sortie.pixel(5, blanche), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(sortie.pixel(5, 29 - blanche), (std::vector<int>{0, 0, 0}));
}

// 135 is document 0 for the driver, APS document 2.
INSTANTIATE_TEST_SUITE_P(Formats, LignesScan,
                         ::testing::Values(CasLignes{0, 0, false}, CasLignes{0, 1, true},
                                           CasLignes{2, 0, true}, CasLignes{2, 1, false}));

TEST(ContexteFilm, ScansThatDoNotMatchTheOutputAreRefused)
{
    BancFilm banc;
    std::vector<Prescan> prescans{scene(40, 30)};
    ASSERT_TRUE(banc.ouvreOrdre(0, 0));
    ASSERT_TRUE(banc.film(prescans));
    Scan16 scan(40, 30, 100, 100, 100);
    // One byte less than the 40 * 3 * 30 = 3600 that the picture needs. The following cases vary
    // one thing at a time: the output width, then a photo index past the single photo, then the
    // scan's byte size.
    Sortie24 petite(40, 30, 40 * 3 * 30 - 1);
    EXPECT_FALSE(banc.renduScan(0, &scan.image, &petite.image));
    EXPECT_EQ(banc.manager.GetGestionnaireAnalyse()->Donne_CodeErreur(), RENDER_SCAN);
    Sortie24 large(41, 30);
    EXPECT_FALSE(banc.renduScan(0, &scan.image, &large.image));
    Sortie24 sortie(40, 30);
    EXPECT_FALSE(banc.renduScan(1, &scan.image, &sortie.image));
    // Kept for last because it alters the descriptor shared by the earlier cases. 100 bytes cannot
    // hold the 1200 pixels of the scan.
    scan.image.nByteSize = 100;
    EXPECT_FALSE(banc.renduScan(0, &scan.image, &sortie.image));
}

// Two points define a falling line, v becoming 1023 - v, so an applied table is easy to recognise
// in the results.
const std::string AE_INVERSE = "[LUT_POSI_NEGA]\nV0=1023\nV1023=0\n";

TEST(ContexteFilm, PositiveFilmIsTransposedInPlace)
{
    BancFilm banc(AE_INVERSE);
    std::vector<Prescan> prescans{Prescan(40, 30, 100, 200, 300)};
    ASSERT_TRUE(banc.ouvreOrdre(1, 3));
    ASSERT_TRUE(banc.film(prescans));
    // The caller's own words have changed: 100, 200, 300 became 923, 823, 723. A prescan handed
    // over for positive film no longer holds its original codes.
    EXPECT_EQ(prescans[0].mots[0], alg::packWord(923, 823, 723));

    Scan16 scan(40, 30, 400, 800, 4095);
    Sortie24 sortie(40, 30);
    ASSERT_TRUE(banc.renduScan(0, &scan.image, &sortie.image));
    // Scan codes pass through the 10-bit table and are scaled back: 400 / 4 = 100 becomes 923,
    // stored as 3692; 800 gives 200, then 823, stored as 3292; 4095 gives 1023, then 0. The
    // caller's scan is overwritten as well.
    EXPECT_EQ(scan.plan(0, 3, 3), 4 * 923);
    EXPECT_EQ(scan.plan(1, 3, 3), 4 * 823);
    EXPECT_EQ(scan.plan(2, 3, 3), 0);
}

// media is the driver's number, 1 for positive and 0 for negative; basculeAuto is the
// nAutomaticDensityLut expected after the analysis.
struct CasPositifs
{
    int media;
    int nbPhotos;
    int basculeAuto;
};

class FilmsPositifs : public ::testing::TestWithParam<CasPositifs>
{
};

// A single slide gets no automatic bascule; two slides, or a single negative, do.
TEST_P(FilmsPositifs, SingleSlidesUseTheFileCurves)
{
    BancFilm banc;
    std::vector<Prescan> prescans;
    for (int i = 0; i < GetParam().nbPhotos; ++i)
        prescans.push_back(scene());
    // The document stays at 0 in all cases, so the result depends on the media and the number of
    // photos, not on a slide document.
    ASSERT_TRUE(banc.ouvreOrdre(GetParam().media, 0));
    ASSERT_TRUE(banc.film(prescans));
    GIAAnalysisInfo info{};
    ASSERT_TRUE(banc.gia.cbGetAnalysisInfo(banc.gia.pContext, &info));
    EXPECT_EQ(info.nAutomaticDensityLut, GetParam().basculeAuto);
}

INSTANTIATE_TEST_SUITE_P(Films, FilmsPositifs,
                         ::testing::Values(CasPositifs{1, 1, 0}, CasPositifs{1, 2, 1}, CasPositifs{0, 1, 1}));

TEST(ContexteFilm, OpeningAFilmOverAnOpenOneFreesItsPhotos)
{
    BancFilm banc;
    std::vector<Prescan> premier{scene(), scene()};
    ASSERT_TRUE(banc.ouvreOrdre(0, 0));
    ASSERT_TRUE(banc.film(premier));
    EXPECT_EQ(banc.module().Donne_NombrePhotos(), 2);
    std::vector<Prescan> second{scene()};
    // No order is closed between the two films. The count falls from 2 to 1 instead of growing to
    // 3, and index 1, valid for the first film, is refused afterwards.
    ASSERT_TRUE(banc.film(second));
    EXPECT_EQ(banc.module().Donne_NombrePhotos(), 1);
    GIAPhotoInfo info{};
    EXPECT_FALSE(banc.gia.cbGetAnalysedPhotoInfo(banc.gia.pContext, 1, &info));
}

} // namespace
