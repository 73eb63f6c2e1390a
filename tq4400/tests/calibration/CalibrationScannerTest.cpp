// Whole calibrations on the simulated scanner: their traffic against known-good logs, and what
// they find against the simulator's optical model.
#include "CalibrationTestSupport.h"

#include "calibration/CalculsCalibration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

using scannersim::CcdModel;

::testing::AssertionResult TraficConforme(CalibrationEnregistree& e, const char* log)
{
    // Folding comes before the comparison, and each folded run carries a digest of its lines, so a
    // change inside a repeated upload still shows up as a difference.
    return testsupport::matches_golden_log(TraficResume(e.Trafic().Lignes()),
                                           testsupport::golden_path("tq4400", log));
}

// The recorder is emptied at the end of the CalibrationEnregistree constructor, so the log starts
// with the calibration and not with the opening of the scanner.
TEST(CalibrationTrafic, TheLongCalibrationSendsTheKnownGoodSequence)
{
    CalibrationEnregistree e;
    CScannerTq4400Calibration calibration(&e.Scanner());
    ASSERT_TRUE(calibration.Calibre(0));
    EXPECT_TRUE(TraficConforme(e, "calibration_long.log"));
}

TEST(CalibrationTrafic, TheShortCalibrationSendsTheKnownGoodSequence)
{
    CalibrationEnregistree e;
    // The short calibration runs on a scanner that already holds the results of a long one. The
    // recorder is emptied after that run and after the second object is built, so the log holds
    // the traffic of CalibreCourte alone.
    ASSERT_TRUE(CScannerTq4400Calibration(&e.Scanner()).Calibre(0));
    CScannerTq4400Calibration courte(&e.Scanner());
    e.Trafic().Efface();
    ASSERT_TRUE(courte.CalibreCourte(0));
    EXPECT_TRUE(TraficConforme(e, "calibration_short.log"));
}

// Runs a whole long calibration on a fresh simulated scanner before each test, which then reads
// the results through g and compares them with the optical model in ccd. The other members refer
// to s, so s must stay declared first. A failed calibration in SetUp skips the test body.
class CalibrationLongue : public testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(calibration.Calibre(0)); }

    // Line period and integration times of a class record's set (-1 reduced).
    static std::uint32_t Periode(const ResultatCalibration& r, int set)
    {
        // The reduced set has no line period of its own: -1 and 0 both pick entry 0, and 1 picks
        // the over set's entry.
        return r.consignes[set == 1 ? 1 : 0].dwConsigne;
    }

    CalibrationSimulee s;
    CGestionDonnees& g = s.Gestion();
    const CcdModel& ccd = s.Ccd();
    CScannerTq4400Calibration calibration{&s.Scanner()};
};

TEST_F(CalibrationLongue, OffsetsPutTheDarkLevelOnTheTarget)
{
    for (int b = 0; b < 2; ++b)
        for (int p = 0; p < 2; ++p)
        {
            // Offsets are looked up by binning but line periods by scan class: binning 0 goes with
            // class 2, binning 1 with class 1. With p = 1 the period is doubled, as it is for the
            // over set.
            const int scan = b == 0 ? 2 : 1;
            const auto periode = std::uint32_t((p + 1) * g.Donne_ConsignesPV(scan, 0).dwConsigne);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(CcdModel::DarkLevel(calibration.Donne_OffsetADC(b, p, c), periode), 75.0, 1.0)
                    << b << " " << p << " " << c;
        }
    // The over set's offsets are those of the doubled line period.
    const ResultatCalibration& mr = *g.Donne_ResultatCalibration(8);
    // Class 8 takes its offsets from binning 0, the row the loop above checked with class 2's line
    // period.
    EXPECT_EQ(mr.gains[1].dwOffsetR, calibration.Donne_OffsetADC(0, 1, 0));
    EXPECT_EQ(mr.gains[0].dwOffsetR, calibration.Donne_OffsetADC(0, 0, 0));
}

TEST_F(CalibrationLongue, ThePhotoIsCentredOnTheCarriersFilmWindow)
{
    // The film window 1350..4450 seen on a 1700-pixel middle line from CCD pixel 1200: the photo of
    // 2400 pixels starts at 1696 (centre 2899 rounded to a multiple of 8).
    ASSERT_EQ(ccd.WindowFirst(), 1350);
    ASSERT_EQ(ccd.WindowLast(), 4450);
    for (int masque : {1, 2, 4, 8})
    {
        // The four classes differ in resolution, yet their windows are all expressed in CCD
        // pixels, hence one expected start for all of them.
        const TimingsCCD t = g.Donne_TimingsCCD(masque, 0);
        EXPECT_EQ(t.dwHBlankD, 1696u) << masque;
        EXPECT_EQ(t.dwHBlankF, 1696u + HAUTEUR_PHOTO) << masque;
    }
    // PrepareCarrier135 put the start at 400, so the stored shift is 400 - 1696 = -1296 pixels.
    EXPECT_EQ(g.Donne_CentrageVertical135(), 400 - 1696);
}

TEST_F(CalibrationLongue, ReducedSetsReachTheirTargetAndTheOtherSetsFollowTheDensities)
{
    const TripletDouble saturation = g.Donne_DensitesSaturationNegatif();
    for (int masque : {8, 4})
    {
        const ResultatCalibration& r = *g.Donne_ResultatCalibration(masque);
        EXPECT_EQ(r.nbSets, masque == 8 ? 2 : 1);
        for (int c = 0; c < 3; ++c)
        {
            const double lumiere = CcdModel::Light(19000, 0, false);
            // The predicted mean is the dark level of 75 plus the time multiplied by the light per
            // unit of time. The search aims 3000 above dark, which gives the 3075 below.
            const double moyenne = 75.0 + TempsIntegration(r.timingsSetReduit, c) * lumiere;
            EXPECT_NEAR(moyenne, 3075.0, 42.0) << masque << " " << c;
            const double rapport =
                double(TempsIntegration(r.timings[0], c)) / TempsIntegration(r.timingsSetReduit, c);
            // The normal set aims at 3800 where the reduced set aims at 3000, and is lengthened by
            // the film's saturation density: 0.18 gives 1.267 x 1.514, about 1.92 times the
            // reduced time. The second term caps the ratio at the longest time that fits in the
            // normal set's line.
            const double attendu =
                std::min(3800.0 / 3000.0 * std::pow(10.0, saturation[std::size_t(c)]),
                         double(TempsIntegrationMax(r.timings[0])) / TempsIntegration(r.timingsSetReduit, c));
            EXPECT_NEAR(rapport, attendu, 0.01 * attendu) << masque << " " << c;
            // The stored density is the logarithm of the ratio between the times really kept,
            // after rounding and capping, so it must match almost exactly where the ratio itself
            // is allowed one percent.
            EXPECT_NEAR(r.densitesSetReduit[0][c], std::log10(rapport), 1e-9);
        }
    }
    const ResultatCalibration& mr = *g.Donne_ResultatCalibration(2);
    EXPECT_EQ(mr.timings[1].dwTgF, 2 * mr.timings[0].dwTgF);
    EXPECT_EQ(mr.consignes[1].dwConsigne, 2 * mr.consignes[0].dwConsigne);
}

TEST_F(CalibrationLongue, DarkTablesHoldEachPixelsOwnDarkSignal)
{
    const ResultatCalibration& r = *g.Donne_ResultatCalibration(1);
    const std::uint32_t* noir = g.Donne_TableCalibration(1);
    // The red offset is paired with the reduced set's line period, because the dark level depends
    // on both.
    const double base = CcdModel::DarkLevel(r.gains[0].dwOffsetR, Periode(r, -1));
    for (int j = 0; j < HAUTEUR_PHOTO; ++j)
    {
        // Smoothed over ten pixels, as the table is.
        double dsnu = 0;
        // The window is half open and shrinks at the ends: pixel 0 averages pixels 0 to 4, while
        // pixel 5 averages the full ten, 0 to 9.
        const int debut = std::max(j - 5, 0), fin = std::min(j + 5, HAUTEUR_PHOTO);
        for (int k = debut; k < fin; ++k)
            dsnu += ccd.Dsnu(0, 1696 + k);
        // Each pixel, then the smoothed mean, is truncated.
        const double attendu = base + dsnu / (fin - debut);
        // Two truncations lose less than one count each, so the table may lie below the model by
        // less than two counts and never above it. Each pixel has three words, red first.
        EXPECT_LE(noir[3 * j], attendu) << j;
        EXPECT_GT(noir[3 * j], attendu - 2) << j;
    }
}

TEST_F(CalibrationLongue, PrnuWordsFlattenEachPixelsResponse)
{
    const std::uint32_t* prnu = g.Donne_TableNoirLigne(1);
    const SNiveauNoir* liste = g.Donne_TableNiveauxNoir(1);
    ASSERT_NE(liste, nullptr);
    for (int c = 0; c < 3; ++c)
    {
        double brutMin = 1e9, brutMax = 0, corrigeMin = 1e9, corrigeMax = 0;
        for (int j = 0; j < HAUTEUR_PHOTO; ++j)
        {
            const double reponse = ccd.Prnu(c, 1696 + j);
            // A field is a gain in three-hundredths of a decade: 30 multiplies the response by 10
            // to the power 0.1, about 1.26.
            const double corrige = reponse * std::pow(10.0, ChampMot(prnu[j], c) / 300.0);
            brutMin = std::min(brutMin, reponse);
            brutMax = std::max(brutMax, reponse);
            corrigeMin = std::min(corrigeMin, corrige);
            corrigeMax = std::max(corrigeMax, corrige);
        }
        // The raw spread must exceed five percent, otherwise the two percent limit on the
        // corrected spread would prove little.
        EXPECT_GT(brutMax / brutMin, 1.05) << c;
        EXPECT_LT(corrigeMax / corrigeMin, 1.02) << c;
    }
    // The ring carries the same words and closes on itself.
    const SNiveauNoir* entree = liste;
    for (int j = 0; j < HAUTEUR_PHOTO; ++j, entree = entree->pSuivant)
        ASSERT_EQ(entree->dwValeur, prnu[j]) << j;
    EXPECT_EQ(entree, liste);
}

TEST_F(CalibrationLongue, InfraredGainsUndoEachPixelsInfraredLevel)
{
    for (int scan : {1, 2})
    {
        const ResultatCalibration& r = *g.Donne_ResultatCalibration(scan);
        const std::uint16_t* table = g.Donne_TableCompensation16(scan);
        // Class 2 joins two CCD pixels in each entry, so its table has 1200 entries against 2400
        // for class 1.
        const int largeur = scan == 1 ? 1 : 2;
        const double signal = TempsIntegration(r.timingsSetReduit, 3) * CcdModel::Light(19000, 0, true);
        for (int j = 0; j < HAUTEUR_PHOTO / largeur; ++j)
        {
            const double brut =
                ccd.Raw(3, 1696 + j * largeur, largeur, CcdModel::DarkLevel(0, Periode(r, -1)), signal);
            // The level is clamped to 12 bits, truncated and cut to 8, then held at 1 or more so
            // that the division is defined. A level of 2048 gives 128 and a gain of 1024. Bytes 1
            // and 2 would give 131072 and 65536, which the cap brings down to what 16 bits can
            // hold.
            const int octet = std::max(std::min(int(std::clamp(brut, 0.0, 4095.0)) >> 4, 255), 1);
            EXPECT_EQ(table[j], std::min(131072 / octet, 65535)) << scan << " " << j;
        }
    }
    EXPECT_TRUE(ContientTrace(s.Textes(), "-Inf ScanLampe Set(millivolt=19000, IR=1)"));
    EXPECT_FALSE(s.Sim().State().lamp.ir); // back off as it was
}

TEST_F(CalibrationLongue, WhiteReferencesAreTheFlattenedBrightestSignalAtDensityZero)
{
    for (int masque : {1, 2, 4, 8})
    {
        const ResultatCalibration& r = *g.Donne_ResultatCalibration(masque);
        for (int set = 0; set < r.nbSets; ++set)
        {
            const TripletDouble v = g.Donne_NiveauxNoir(masque, set);
            EXPECT_TRUE(EstBlancCoherent(v));
            for (int c = 0; c < 3; ++c)
            {
                // The expected white follows the strongest response in the photo window, not the
                // mean, because the flattened line is compared at the level of its brightest
                // pixel.
                double plusBrillant = 0;
                for (int x = 1696; x < 1696 + HAUTEUR_PHOTO; ++x)
                    plusBrillant = std::max(plusBrillant, ccd.Prnu(c, x));
                // The dark level is left out, since the reference is the signal above dark. It is
                // computed for the reduced set, then scaled by the passage density: a density of
                // 0.3 about doubles it.
                const double signal =
                    TempsIntegration(r.timingsSetReduit, c) * CcdModel::Light(19000, 0, false) * plusBrillant;
                EXPECT_NEAR(v[std::size_t(c)], signal * std::pow(10.0, r.densitesSetReduit[set][c]),
                            0.03 * v[std::size_t(c)])
                    << masque << " " << set << " " << c;
            }
        }
    }
}

TEST_F(CalibrationLongue, TheReportShowsEachClassAndSet)
{
    calibration.TraceResultats();
    const auto textes = s.Textes();
    for (const char* attendu :
         {"-Inf ScanCalib MR SET REDUIT LenD LenF", "-Inf ScanCalib MR SET NORMAL Log R",
          "-Inf ScanCalib MR SET OVER   Offset RGB", "-Inf ScanCalib HR SET NORMAL Gain   RGB",
          "-Inf ScanCalib ..... Calibration en "})
        EXPECT_TRUE(ContientTrace(textes, attendu)) << attendu;
    // HR has a single exposure set, so its report must stop at the normal one.
    EXPECT_FALSE(ContientTrace(textes, "HR SET OVER"));
}

TEST_F(CalibrationLongue, AShortCalibrationRenewsTheDarkLinesAndWhiteReferencesOnly)
{
    std::uint32_t* noir = g.Donne_TableCalibration(2);
    const std::vector<std::uint32_t> avant(noir, noir + 3 * 1200);
    const std::vector<std::uint32_t> prnu(g.Donne_TableNoirLigne(2), g.Donne_TableNoirLigne(2) + 1200);
    // The dark table and one white reference are spoiled on purpose, so finding good values
    // afterwards proves that the short calibration rewrote them. The simulator repeats itself
    // exactly, which is why the dark table can be compared word for word with the copy taken
    // before.
    std::fill(noir, noir + 3 * 1200, 999u);
    g.Affecte_NiveauxNoir(2, 1, {1, 1, 1});
    CScannerTq4400Calibration courte(&s.Scanner());
    ASSERT_TRUE(courte.CalibreCourte(0));
    EXPECT_EQ(std::vector<std::uint32_t>(noir, noir + 3 * 1200), avant);
    EXPECT_EQ(std::vector<std::uint32_t>(g.Donne_TableNoirLigne(2), g.Donne_TableNoirLigne(2) + 1200), prnu);
    EXPECT_GT(g.Donne_NiveauxNoir(2, 1)[0], 100.0);
}

TEST(CalibrationFenetre, AnotherFilmWindowMovesThePhotoWithIt)
{
    scannersim::SimProfile profil = testsupport::sim_profile("running");
    // This window is exactly as wide as the photo, so the start should land near 2000. The
    // tolerance of 8 leaves room for rounding the start to a multiple of 8.
    profil.filmWindowFirst = 2000;
    profil.filmWindowLast = 4400;
    CalibrationSimulee s(profil);
    CScannerTq4400Calibration calibration(&s.Scanner());
    ASSERT_TRUE(calibration.Calibre(0));
    const int debut = int(s.Gestion().Donne_TimingsCCD(1, 0).dwHBlankD);
    EXPECT_NEAR(debut + HAUTEUR_PHOTO / 2, (2000 + 4400) / 2, 8);
    EXPECT_EQ(debut % 8, 0);
}

// The scanner object's calibration pass with this calibration behind it.
class PasseCalibration
{
  public:
    PasseCalibration()
    {
        // The scanner obtains its calibration through this factory and passes itself in, so
        // CAL_Prescan2 drives the real steps.
        SServicesScanner services;
        services.calibration = [](CScannerTq4400& scanner) {
            return std::unique_ptr<ICalibrationScanner>(
                std::make_unique<CScannerTq4400Calibration>(&scanner));
        };
        m_pScanner = std::make_unique<CScannerTq4400>(m_Fenetre, "TQ4400", std::move(services));
        PrepareCarrier135(*m_pScanner->Donne_GestionDonnees());
        m_pScanner->Affecte_Media(1);
    }
    ~PasseCalibration()
    {
        // The scanner was built on the window handle, so it goes first, while the window, the
        // clock and the simulated device still exist.
        m_pScanner.reset();
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    CScannerTq4400& Scanner() { return *m_pScanner; }
    int Nombre(const std::string& texte)
    {
        // Counts the trace texts that contain the string; several occurrences in one text count
        // once.
        int n = 0;
        for (const auto& t : TextesTrace(m_Tracer))
            n += t.find(texte) != std::string::npos;
        return n;
    }

  private:
    // The order of declaration matters: the clock precedes the object that installs it, and the
    // scanner comes last because it is opened on everything above.
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    HWND m_Fenetre = platform::WindowRegistry::instance().create("client");
    testsupport::InstalledScanners m_Scanners{{testsupport::sim_profile("running")}};
    std::unique_ptr<CScannerTq4400> m_pScanner;
};

TEST(CalibrationPasse, ThePassBeforeAPrescanCalibratesFullyFirstThenShort)
{
    PasseCalibration p;
    ASSERT_TRUE(p.Scanner().CAL_Prescan2());
    EXPECT_EQ(p.Nombre("..... Calibration VOffset en"), 1);
    EXPECT_EQ(p.Nombre("..... Calibration en "), 1); // the report after success
    ASSERT_TRUE(p.Scanner().CAL_Prescan2());
    // The VOffset trace marks a long calibration, so its count stays at 1 on the second pass. The
    // DSNU step belongs to both kinds and reaches 2.
    EXPECT_EQ(p.Nombre("..... Calibration VOffset en"), 1);
    EXPECT_EQ(p.Nombre("..... Calibration DSNU en"), 2);
    EXPECT_EQ(p.Nombre("..... Calibration en "), 2);
    EXPECT_EQ(p.Scanner().GetGS_Error(), 0);
}

} // namespace
