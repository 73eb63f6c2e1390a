#include "PrescanTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

#include "acquisition/DonneesPhotoPrescan.h"
#include "calibration/CalibrationTestSupport.h"
#include "magtrack/MTR_ProcessedFrame.h"
#include "magtrack/MTR_RawFrame.h"
#include "platform/profile.h"

namespace
{

constexpr std::uint32_t CONTROLE = 0x1002;
constexpr std::uint32_t FONCTION_STATUT = 0x1003;

struct SFilm
{
    const char* nom;
    bool passeDx;
    bool numeroVue; // a frame number is read beside the DX code
};

scannersim::FilmProfile ProfilFilm(const std::string& nom)
{
    scannersim::FilmProfile film;
    std::string erreur;
    EXPECT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / (nom + ".film"),
                                            film, erreur))
        << erreur;
    return film;
}

bool Contient(const std::vector<UINT>& suite, UINT message)
{
    return std::find(suite.begin(), suite.end(), message) != suite.end();
}

} // namespace

class PrescanFilm : public testing::TestWithParam<SFilm>
{
};

// The whole prescan of a shipped film: the edge pass of 135 film reads the film's DX code, and the
// strip the scanner keeps covers the film's picture band over its whole length.
TEST_P(PrescanFilm, KeepsTheWholeStripAndTheFilmsEdgeCode)
{
    const SFilm param = GetParam();
    const scannersim::FilmProfile film = ProfilFilm(param.nom);
    PrescanSimule s;
    ASSERT_TRUE(s.ChargeFilm(param.nom));
    ASSERT_TRUE(s.Prescan());
    const std::vector<UINT> suite = SuiteMessages(s.MessagesPrescan());
    ASSERT_FALSE(Contient(suite, 0x8006)) << std::hex << s.Scanner().GetGS_Error();
    EXPECT_EQ(suite.back(), 0x8003u);
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0);

    const SDescripteurImage* bande = s.Scanner().Donne_BufferPrescan();
    ASSERT_NE(bande, nullptr);
    ASSERT_NE(bande->pPixels, nullptr);
    // 135: the picture band across (8 CCD pixels a column); the film's length along (8 tops a line).
    if (film.carrier == scannersim::SimCarrier::Film135)
    {
        EXPECT_NEAR(bande->nLargeur, film.imageHeight / 8, 2);
    }
    const double longueur =
        film.leader + film.frames * (film.frameLength + film.gap) + film.trailer - film.gap;
    // The carrier's prescan window ends the strip of a film longer than it.
    const int masque = s.Scanner().Donne_MasqueResolution();
    const int fenetre =
        s.Scanner().Donne_GestionDonnees()->Donne_NbLignes(masque, static_cast<int>(film.carrier));
    EXPECT_GE(bande->dwHauteur, static_cast<int>(std::min<double>(longueur, fenetre) / 8) - 16);

    // A document at each picture on the strip, a missing picture left aside.
    const double pas = film.frameLength + film.gap;
    int attendus = 0;
    for (int k = 0; k < film.frames; ++k)
    {
        const double debut = (film.start + film.leader + k * pas) / 8;
        if (debut + film.frameLength / 8 > bande->dwHauteur ||
            std::find(film.missing.begin(), film.missing.end(), k) != film.missing.end())
            continue;
        ++attendus;
        const auto& documents = s.Scanner().Donne_vPhotosPrescan();
        EXPECT_TRUE(std::any_of(documents.begin(), documents.end(),
                                [&](const auto& d) { return std::abs(d->Cadre.nDebut - debut) <= 4.0; }))
            << "picture " << k << " at row " << debut;
    }
    EXPECT_GE(s.Scanner().Donne_NbDocuments(), attendus);
    EXPECT_GT(attendus, 0);
    EXPECT_EQ(s.Analyse().nbImages, s.Scanner().Donne_NbDocuments());
    // Negative film: the film base between the photos gives the minimum density of each channel,
    // which the analysis receives.
    std::uint32_t dmin[3] = {};
    s.Scanner().Donne_DMinFilm(dmin);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_GT(dmin[c], 0u) << c;
        EXPECT_EQ(s.Analyse().dmin[static_cast<std::size_t>(c)], dmin[c]) << c;
    }

    const DxCode& code = s.Manager().Donne_InfoDx();
    if (!param.passeDx)
    {
        EXPECT_EQ(code.dwFlags, 0u);
        return;
    }
    ASSERT_EQ(code.dwFlags & 0xCu, 0xCu) << std::hex << code.dwFlags;
    EXPECT_EQ(code.nProductClass, film.productClass);
    EXPECT_EQ(code.nFilmSpecifier, film.specifier);
    if (!param.numeroVue)
        return;
    ASSERT_EQ(code.dwFlags & 0x101u, 0x101u) << std::hex << code.dwFlags;
    // One code every half frame, each marking the middle of the picture it numbers: the number
    // says where it was read.
    const int demiVues = 2 * (code.nFrameNumber - film.firstFrame) + (code.bSemiFrame ? 1 : 0);
    EXPECT_GE(demiVues, 0);
    EXPECT_NEAR(code.DxPosition.nBegin + 100,
                (film.leader + film.frameLength / 2) / 8 + demiVues * (film.frameLength + film.gap) / 16,
                4.0);
}

// The documents carry the numbers printed on the film beside their pictures, whichever number the
// film starts with.
TEST(Prescan, TheDocumentsCarryTheFilmsFrameNumbers)
{
    const std::pair<const char*, int> cas[] = {{"135-neg-24", 1}, {"135-neg-24", 12}, {"135-neg-36", 3}};
    for (const auto& [nom, premiere] : cas)
    {
        SCOPED_TRACE(std::string(nom) + " " + std::to_string(premiere));
        scannersim::FilmProfile film = ProfilFilm(nom);
        film.firstFrame = premiere;
        PrescanSimule s;
        s.Sim().LoadFilm(film);
        ASSERT_TRUE(s.AttendPasseVue());
        ASSERT_TRUE(s.Prescan());
        s.MessagesPrescan();
        const auto& documents = s.Scanner().Donne_vPhotosPrescan();
        ASSERT_FALSE(documents.empty());
        const double pas = film.frameLength + film.gap;
        int numerotes = 0;
        for (int k = 0; k < film.frames; ++k)
        {
            const double debut = (film.start + film.leader + k * pas) / 8;
            const auto document =
                std::find_if(documents.begin(), documents.end(),
                             [&](const auto& d) { return std::abs(d->Cadre.nDebut - debut) <= 4.0; });
            if (document == documents.end())
                continue;
            ++numerotes;
            EXPECT_EQ((*document)->CodeBarre.nFrameNumber, premiere + k) << "picture " << k;
            EXPECT_EQ((*document)->CodeBarre.bSemiFrame, 0) << "picture " << k;
        }
        EXPECT_GT(numerotes, film.frames / 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Films, PrescanFilm,
                         testing::Values(SFilm{"135-neg-24", true, true}, SFilm{"135-neg-36", true, true},
                                         SFilm{"120-neg-12", false, false}),
                         [](const testing::TestParamInfo<SFilm>& info)
                         {
                             std::string nom = info.param.nom;
                             std::replace(nom.begin(), nom.end(), '-', '_');
                             return nom;
                         });

TEST(Prescan, TheEdgePassAndThePrescanSendTheKnownGoodTraffic)
{
    PrescanSimule s;
    ASSERT_TRUE(s.ChargeFilm("135-neg-24"));
    s.Trafic().Efface();
    ASSERT_TRUE(s.Prescan());
    const std::vector<UINT> suite = SuiteMessages(s.MessagesPrescan());
    EXPECT_EQ(suite, (std::vector<UINT>{0x8001, 0x8007, 0x8002, 0x8001, 0x8007, 0x8003}));
    EXPECT_TRUE(testsupport::matches_golden_log(
        TraficResume(s.TraficCycle()), testsupport::golden_path("tq4400", "acquisition_prescan_135.log")));
}

struct SPanne
{
    const char* nom;
    const char* film;
    std::uint32_t fonction;
    std::uint8_t commande;
    std::uint32_t saut; // commands of that kind (or data blocks read) that succeed first
    int erreur;
};

class PrescanPanne : public testing::TestWithParam<SPanne>
{
};

// A failing step of the prescan ends in the driver's error path: the GS error posted to the client
// and no strip kept.
TEST_P(PrescanPanne, EndsInTheErrorPath)
{
    const SPanne panne = GetParam();
    PrescanSimule s;
    ASSERT_TRUE(s.ChargeFilm(panne.film));
    if (panne.fonction == 0)
        s.Sim().FailReadChunk(panne.saut);
    else
        s.Sim().FailCommandAfter(panne.fonction, panne.commande, panne.saut, 1);
    ASSERT_TRUE(s.Prescan());
    const std::vector<MSG> messages = s.MessagesPrescan();
    ASSERT_FALSE(messages.empty());
    const auto erreur =
        std::find_if(messages.begin(), messages.end(), [](const MSG& m) { return m.message == 0x8006; });
    ASSERT_NE(erreur, messages.end());
    EXPECT_EQ(static_cast<int>(erreur->wParam), panne.erreur) << std::hex << erreur->wParam;
    EXPECT_EQ(s.Scanner().Donne_BufferPrescan(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Etapes, PrescanPanne,
                         testing::Values(SPanne{"EtatLecture", "120-neg-12", FONCTION_STATUT, 0x05, 2,
                                                0xC002},
                                         SPanne{"LectureDonnees", "120-neg-12", 0, 0, 200, 0xC002},
                                         SPanne{"FinPrescan", "120-neg-12", FONCTION_STATUT, 0x48, 0, 0xC002},
                                         SPanne{"LedDuPassageDx", "135-neg-24", CONTROLE, 0x10, 1, 0xC002}),
                         [](const testing::TestParamInfo<SPanne>& info)
                         { return std::string(info.param.nom); });

// Debug files go under the data root's debug folder, and only when their bit asks for them.
TEST(Prescan, TheEdgePassWritesItsStripOnlyWhenItsDebugBitIsSet)
{
    for (const bool bit : {false, true})
    {
        PrescanSimule s(bit ? "0x1" : "0x0");
        ASSERT_TRUE(s.ChargeFilm("135-neg-24"));
        ASSERT_TRUE(s.Prescan());
        s.MessagesPrescan();
        const std::filesystem::path dossier = std::filesystem::path(s.Racine().Fichier("Debug"));
        EXPECT_EQ(std::filesystem::exists(dossier / "bufferComplet16-pre-prescan.bmp"), bit);
        EXPECT_EQ(std::filesystem::exists(dossier / "FullPrescan.bmp"), bit);
    }
}
// An APS prescan: the edge pass reads the film identification and the frame count, which also
// become the scanner's film record; the frame count on the strip is reported to the client and the
// photos past the film's leader become documents with their magnetic data read.
TEST(Prescan, AnApsFilmGivesItsIdentificationAndDocumentsWithTheirMagneticData)
{
    const scannersim::FilmProfile film = ProfilFilm("aps-25");
    PrescanSimule s;
    ASSERT_TRUE(s.ChargeFilm("aps-25"));
    ASSERT_TRUE(s.Prescan());
    const std::vector<MSG> messages = s.MessagesPrescan();
    const std::vector<UINT> suite = SuiteMessages(messages);
    ASSERT_FALSE(Contient(suite, 0x8006)) << std::hex << s.Scanner().GetGS_Error();
    EXPECT_EQ(suite.back(), 0x8003u);
    EXPECT_TRUE(Contient(suite, 0x800A));

    const DxCode& code = s.Manager().Donne_InfoDx();
    ASSERT_EQ(code.dwFlags & 0x30u, 0x30u) << std::hex << code.dwFlags;
    EXPECT_EQ(code.nApsFilmID[0] * 1000000 + code.nApsFilmID[1] * 1000 + code.nApsFilmID[2],
              static_cast<int>(film.filmId));
    EXPECT_EQ(code.nApsFrameCount, film.frames);
    std::uint32_t info[11] = {};
    s.Scanner().GetBarCodeInfo(info);
    EXPECT_EQ(info[10], static_cast<std::uint32_t>(film.frames));

    ASSERT_GT(s.Scanner().Donne_NbDocuments(), 0);
    for (const auto& document : s.Scanner().Donne_vPhotosPrescan())
    {
        // Rows of the strip as acquired: every picture starts a whole frame pitch after the last.
        const double rang =
            (document->Cadre.nDebut * 8.0 - film.start - film.leader) / (film.frameLength + film.gap);
        if (rang > film.frames - 0.5)
            continue; // the cutter's guess in the trailer
        EXPECT_NEAR(rang, std::round(rang), 4.0 * 8 / (film.frameLength + film.gap))
            << document->Cadre.nDebut;
        EXPECT_EQ(document->nAspectAps, -1); // the magnetic data were read
        EXPECT_NE(document->pTrameTraitee, nullptr);
    }
}
struct SBandeAps
{
    const char* nom;
    int mode;          // the calibration mode the service program set
    bool demandee;     // the service program asked for the film as a strip
    bool passeDx;      // the barcode pass switch
    bool bande;        // the prescan read the film as a strip
    const char* trace; // what the prescan traced of it, or nothing
    const char* log;   // known-good traffic, or none
};

class PrescanBandeAps : public testing::TestWithParam<SBandeAps>
{
};

// A calibration acquisition keeps the strip the service program asked for (the RGB/IR run), and another
// one without that request reads the film in its cartridge; an ordinary prescan reads it in its cartridge
// whatever was asked before, with the traffic of a host's prescan.
TEST_P(PrescanBandeAps, FollowsTheCalibrationMode)
{
    const SBandeAps c = GetParam();
    PrescanSimule s;
    ASSERT_TRUE(s.ChargeFilm("aps-bw-cal"));
    s.Scanner().Affecte_ModeCalibration(c.mode);
    s.Scanner().Affecte_bForceAPSEnBande(c.demandee);
    if (!c.passeDx)
        s.Scanner().Donne_GestionDonnees()->Affecte_DetectionCodeBarrePrescan(false);
    s.Trafic().Efface();
    ASSERT_TRUE(s.Prescan());
    const std::vector<UINT> suite = SuiteMessages(s.MessagesPrescan());
    ASSERT_FALSE(Contient(suite, 0x8006)) << std::hex << s.Scanner().GetGS_Error();
    EXPECT_EQ(suite.back(), 0x8003u);
    EXPECT_EQ(Contient(suite, 0x8002), c.passeDx);
    EXPECT_EQ(s.Scanner().Donne_bForceAPSEnBande(), c.bande);
    const std::vector<std::string> textes = s.Textes();
    for (const char* trace : {"APS + CALIBRATION : Affecte_bForceAPSEnBande(true)",
                              "Affecte_bForceAPSEnBande(false) après APS + CALIBRATION)"})
        EXPECT_EQ(ContientTrace(textes, trace), c.trace && std::string(c.trace) == trace) << trace;
    if (c.log)
    {
        EXPECT_TRUE(testsupport::matches_golden_log(TraficResume(s.TraficCycle()),
                                                    testsupport::golden_path("tq4400", c.log)));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PrescanBandeAps,
                         testing::Values(SBandeAps{"Host", 0, false, true, false, nullptr,
                                                   "acquisition_prescan_aps.log"},
                                         SBandeAps{"OrdinaryAfterTheRun", 0, true, true, false,
                                                   "Affecte_bForceAPSEnBande(false) après APS + CALIBRATION)",
                                                   "acquisition_prescan_aps.log"},
                                         SBandeAps{"RgbIrRun", 2, true, false, true,
                                                   "APS + CALIBRATION : Affecte_bForceAPSEnBande(true)",
                                                   "acquisition_prescan_aps_strip.log"},
                                         SBandeAps{"CalibrationWithoutRequest", 2, false, false, false,
                                                   nullptr, "acquisition_prescan_aps_calibration.log"}),
                         [](const testing::TestParamInfo<SBandeAps>& info)
                         { return std::string(info.param.nom); });

// A slide prescan reads the carrier's window around the autofocus position and cuts the one slide
// around its mount window's centre.
TEST(Prescan, ASlideGivesOneDocumentAroundItsWindow)
{
    const scannersim::FilmProfile film = ProfilFilm("slide-1");
    PrescanSimule s;
    ASSERT_TRUE(s.ChargeFilm("slide-1"));
    ASSERT_TRUE(s.Prescan());
    const std::vector<UINT> suite = SuiteMessages(s.MessagesPrescan());
    ASSERT_FALSE(Contient(suite, 0x8006)) << std::hex << s.Scanner().GetGS_Error();
    EXPECT_EQ(suite.back(), 0x8003u);
    ASSERT_EQ(s.Scanner().Donne_NbDocuments(), 1);
    const auto* diapo = dynamic_cast<const CPasseVueDiapo*>(s.Scanner().Donne_PasseVueCourante());
    ASSERT_NE(diapo, nullptr);
    const double centre = (film.slideCentre - (diapo->Donne_PositionChariotAutofocus() - 2200)) / 8.0;
    const SDescripteurImage& cadre = s.Scanner().Donne_PhotoPrescan(0)->Cadre;
    EXPECT_NEAR((cadre.nDebut + cadre.nFin) / 2.0, centre, 4.0);
    EXPECT_EQ(cadre.nFin - cadre.nDebut, film.slideWindowLength / 8);
}

namespace
{

// The mean of each colour field (red, green, blue) over the prescan's strip.
std::array<double, 3> MoyennesBande(const SDescripteurImage& bande)
{
    std::array<double, 3> somme{};
    const std::size_t mots = static_cast<std::size_t>(bande.nLargeur) * bande.dwHauteur;
    for (std::size_t i = 0; i < mots; ++i)
    {
        const std::uint32_t m = bande.pPixels[i];
        somme[0] += m >> 22;
        somme[1] += (m >> 12) & 0x3FF;
        somme[2] += m & 0xFFF;
    }
    for (double& s : somme)
        s /= static_cast<double>(mots);
    return somme;
}

} // namespace

// The prescan's over-exposure compensation of its resolution (what the calibration sweep sets) takes
// that much more dark level away: more light, lower densities on every channel; none leaves the
// strip as the black levels give it.
TEST(Prescan, TheOverExposureCompensationOfItsResolutionShiftsTheStripsDensities)
{
    for (const char* nom : {"slide-1", "aps-25"})
    {
        SCOPED_TRACE(nom);
        std::vector<std::array<double, 3>> moyennes;
        for (const int compensation : {-60, 0, 60})
        {
            PrescanSimule s;
            ASSERT_TRUE(s.ChargeFilm(nom));
            s.Scanner().Donne_GestionDonnees()->Affecte_CompensationPrescan(
                s.Scanner().Donne_MasqueResolution(), {compensation, compensation, compensation});
            ASSERT_TRUE(s.Prescan());
            s.MessagesPrescan();
            const SDescripteurImage* bande = s.Scanner().Donne_BufferPrescan();
            ASSERT_TRUE(bande && bande->pPixels && bande->nLargeur > 0 && bande->dwHauteur > 0);
            moyennes.push_back(MoyennesBande(*bande));
        }
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_GT(moyennes[0][c], moyennes[1][c] + 1.0) << "channel " << c;
            EXPECT_GT(moyennes[1][c], moyennes[2][c] + 1.0) << "channel " << c;
        }
    }
}

// The compensation is kept per resolution class and per channel: one stored for the prescan's own
// class moves only the channels it names; one stored for the other class leaves the strip as none.
TEST(Prescan, OnlyTheCompensationOfItsOwnClassAndChannelMovesTheStrip)
{
    struct SCas
    {
        const char* nom;
        bool autreClasse;
        TripletInt compensation;
        std::array<bool, 3> bouge;
    };
    const SCas cas[] = {
        {"red alone", false, {60, 0, 0}, {true, false, false}},
        {"blue alone", false, {0, 0, 60}, {false, false, true}},
        {"other class", true, {60, 60, 60}, {false, false, false}},
    };
    std::array<double, 3> sans{};
    {
        PrescanSimule s;
        ASSERT_TRUE(s.ChargeFilm("slide-1"));
        ASSERT_TRUE(s.Prescan());
        s.MessagesPrescan();
        ASSERT_TRUE(s.Scanner().Donne_BufferPrescan());
        sans = MoyennesBande(*s.Scanner().Donne_BufferPrescan());
    }
    for (const SCas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        PrescanSimule s;
        ASSERT_TRUE(s.ChargeFilm("slide-1"));
        const int masque = s.Scanner().Donne_MasqueResolution();
        const bool haute = masque == 1 || masque == 4;
        s.Scanner().Donne_GestionDonnees()->Affecte_CompensationPrescan(
            c.autreClasse ? (haute ? 8 : 4) : masque, c.compensation);
        ASSERT_TRUE(s.Prescan());
        s.MessagesPrescan();
        ASSERT_TRUE(s.Scanner().Donne_BufferPrescan());
        const std::array<double, 3> avec = MoyennesBande(*s.Scanner().Donne_BufferPrescan());
        for (int k = 0; k < 3; ++k)
        {
            if (c.bouge[k])
                EXPECT_LT(avec[k], sans[k] - 1.0) << "channel " << k;
            else
                EXPECT_DOUBLE_EQ(avec[k], sans[k]) << "channel " << k;
        }
    }
}
