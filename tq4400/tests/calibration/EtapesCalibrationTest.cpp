// The steps of the calibration one by one on the simulated scanner: faults injected at each step,
// the fallbacks of the integration-time search, and the operations the steps share.
#include "CalibrationTestSupport.h"

#include "calibration/CalculsCalibration.h"
#include "carriers/PasseVue.h"
#include "link/TextesGS.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace
{

using Etape = bool (CScannerTq4400Calibration::*)();

// The long calibration's steps in their order.
const Etape ETAPES[] = {
    &CScannerTq4400Calibration::CalibrationNoirApproximatif,
    &CScannerTq4400Calibration::CalibrationDecalageHauteur,
    &CScannerTq4400Calibration::CalibrationSetReduit,
    &CScannerTq4400Calibration::CalibrationDsnu,
    &CScannerTq4400Calibration::CalibrationDensitePassageSetReduitVersSets,
    &CScannerTq4400Calibration::CalibrationPrnu,
    &CScannerTq4400Calibration::CalibrationDensiteTheorique0Virtuel,
};

// Gives each test a scanner on which no step has run yet; the test chooses how far to go with
// JusquA. As s is referred to by the other two members, it must stay declared first.
class EtapesCalibration : public testing::Test
{
  protected:
    // Runs the steps before the given one as the long calibration would.
    void JusquA(int etape, int typePasseVue = 0)
    {
        // The densities are prepared before the first step, as they depend on the carrier type.
        // The argument etape is the index of the first step not run: 0 prepares the densities
        // alone, 6 stops before the last step and 7 runs them all.
        calibration.PrepareDensites(typePasseVue);
        for (int i = 0; i < etape; ++i)
            ASSERT_TRUE((calibration.*ETAPES[i])()) << i;
    }

    bool Contient(const std::string& texte) { return ContientTrace(s.Textes(), texte); }

    CalibrationSimulee s;
    CGestionDonnees& g = s.Gestion();
    CScannerTq4400Calibration calibration{&s.Scanner()};
};

// A carrier that refuses the infrared PRNU acquisition.
class CPasseVueRefus : public CPasseVue
{
  public:
    explicit CPasseVueRefus(IServicesPasseVue* services) : CPasseVue(services, 0) {}
    bool ActionAvantPrnuIR() override { return false; }
};

// One fault case: etape is the index in ETAPES of the step expected to fail, and the steps before
// it must succeed. The fault goes in just before that step, which must then leave every listed
// trace and the given error code.
struct Panne
{
    const char* nom;
    int etape;
    std::function<void(CalibrationSimulee&, CScannerTq4400Calibration&)> injecte;
    std::vector<const char*> traces;
    int erreurGS;
};

TEST_F(EtapesCalibration, AFaultAtEachStepFailsTheStepWithItsReport)
{
    const Panne pannes[] = {
        {"sums never read",
         0,
         [](CalibrationSimulee& s, CScannerTq4400Calibration& c)
         {
             // The lighting is settled before the fault goes in, so that the failure hits the
             // reading of the sums and not the preparation of the light. The large count outlasts
             // the step's retries.
             ASSERT_TRUE(c.ConditionEclairage(1, 0)); // already dark and steady
             s.Sim().FailCommand(0x1003, 0x70, 100000);
         },
         {"#ERR ScanCalib failed to acquire AcquisitionSommes12bits",
          "#ERR ScanCalib failed to AcquisitionSommes12bits. Reso: 2 periode 1000"},
         0xC002},
        {"look-up table refused",
         1,
         [](CalibrationSimulee& s, CScannerTq4400Calibration&) { s.Sim().FailCommand(0x1002, 0x7C, 1); },
         {"#ERR ScanCalib SRAM_Control_Ecriture_LutLin(1.0) échec !!!"},
         0xC002},
        {"lamp broken",
         2,
         [](CalibrationSimulee& s, CScannerTq4400Calibration& c)
         {
             // The light is reached with a working lamp first; the failure then shows up in the
             // search for integration times.
             ASSERT_TRUE(c.ConditionEclairage(0, 0));
             s.Sim().SetLampFailure(true);
         },
         {"--- Resolution = 8 Valeurs Cible = 3075 3075 3075",
          "#ERR ScanCalib Unable to find integration times for reduce set",
          "#ERR ScanCalib Error AjusteTempsIntegrationSetReduit"},
         0xC00D},
        {"fixed acquisition refused",
         3,
         [](CalibrationSimulee& s, CScannerTq4400Calibration&) { s.Sim().FailCommand(0x1002, 0x7A, 1); },
         {"#ERR ScanCalib AcquisitionNoirReduitMoyenneLignesCCD(0,1) NiveauxNoir échec)",
          "#ERR ScanCalib AcquisitionNoirReduitMoyenneLignesCCD() échec"},
         0xC002},
        {"carrier refuses infrared",
         5,
         [](CalibrationSimulee& s, CScannerTq4400Calibration&)
         {
             // Static, because the scanner keeps using the carrier after this function has
             // returned, when the step itself runs.
             static CPasseVueRefus refus(nullptr);
             s.Scanner().Affecte_PasseVueCourante(&refus);
         },
         {"#ERR ScanCalib Cannot perform [action before PRNU IR]",
          "#ERR ScanCalib CalibrationPrnuIR() échec"},
         0},
        {"incoherent white",
         6,
         [](CalibrationSimulee& s, CScannerTq4400Calibration&)
         { s.Gestion().Donne_ResultatCalibration(8)->densitesSetReduit[0][0] = -2.0; },
         {"#ERR ScanCalib incoherence des resultats de CAL_CalculeDensitesTheorique()",
          "#ERR ScanCalib pPrnu[000]=", "#ERR ScanCalib pNoir[649]="},
         0xC00E},
    };
    for (const Panne& p : pannes)
    {
        // Each case has its own scanner, so a fault left active cannot reach the next one.
        CalibrationSimulee simulee;
        CScannerTq4400Calibration c(&simulee.Scanner());
        c.PrepareDensites(0);
        for (int i = 0; i < p.etape; ++i)
            ASSERT_TRUE((c.*ETAPES[i])()) << p.nom << " " << i;
        p.injecte(simulee, c);
        // Any code left by the earlier steps or by the injection is cleared, so the one read below
        // comes from the failing step. The refusing carrier is the case that expects 0: it leaves
        // traces but sets no code.
        simulee.Scanner().SetGS_Error(0, 0);
        EXPECT_FALSE((c.*ETAPES[p.etape])()) << p.nom;
        const auto textes = simulee.Textes();
        for (const char* t : p.traces)
            EXPECT_TRUE(ContientTrace(textes, t)) << p.nom << ": " << t;
        EXPECT_EQ(simulee.Scanner().GetGS_Error(), p.erreurGS) << p.nom;
        // The carrier is detached in every case, though one case alone attaches it, before the
        // scanner is destroyed.
        simulee.Scanner().Affecte_PasseVueCourante(nullptr);
    }
}

TEST(CalibrationPanne, AFailedStepStopsTheLongCalibration)
{
    scannersim::SimProfile profil = testsupport::sim_profile("running");
    profil.filmWindowFirst = 2200; // 1200 pixels for a photo of 2400
    profil.filmWindowLast = 3400;
    CalibrationSimulee s(profil);
    CScannerTq4400Calibration calibration(&s.Scanner());
    EXPECT_FALSE(calibration.Calibre(0));
    const auto textes = s.Textes();
    for (const char* t : {"#WRN ScanCalib FindEdge: theorique (2400px) > reelle (1202px)",
                          "#WRN ScanCalib FindEdge: Passe vue non conforme",
                          "#ERR ScanCalib RechercheFenetrePVSurCCD() failed !!!",
                          "#ERR ScanCalib CalibrationDecalageHauteur() échec"})
        EXPECT_TRUE(ContientTrace(textes, t)) << t;
    // The reduced set is the step right after the height shift, so the absence of its trace shows
    // that Calibre stopped at the failure.
    EXPECT_FALSE(ContientTrace(textes, "Calibration SET_REDUIT"));
    // The profile of the line, for a look at the window that was found.
    const auto fichier = platform::data_root() / "Logs" / "FIND_EDGE_LINE.txt";
    // The file has one line for each pixel of the 1700-pixel middle line.
    EXPECT_EQ(testsupport::split_lines(testsupport::read_file(fichier)).size(), 1700u);
}

TEST_F(EtapesCalibration, APhotoTooTallForTheLineKeepsTheOldWindows)
{
    // The tolerance is raised so that a 6000-pixel photo passes the comparison with the film
    // window and reaches the check on the CCD line. This must come before the height is changed,
    // because Constante prepares the carrier again and would put the height back to 2400.
    s.Constante("GATE_WINDOW_SIZE_TOLERANCE", "4000");
    TaillePhoto taille = g.Donne_TaillePhoto(1, 0);
    taille.dwHauteur = 6000;
    g.Affecte_TaillePhoto(1, 0, taille);
    // A new calibration object is used, since the fixture's own was built before the constant
    // changed.
    CScannerTq4400Calibration c(&s.Scanner());
    c.PrepareDensites(0);
    ASSERT_TRUE(c.CalibrationNoirApproximatif());
    // The step succeeds although no window fits. Centring 6000 pixels gives a start of -104 and an
    // end of 5896, so the old start of 400 and a shift of 0 are kept.
    EXPECT_TRUE(c.CalibrationDecalageHauteur());
    EXPECT_TRUE(Contient("#ERR ScanCalib CAL_FindEdge() found dwHBlankD=-104, dwHBlankF=5896 !!!"));
    EXPECT_TRUE(Contient("#ERR ScanCalib La taille theorique (6000)est trop grande pour le passe vue"));
    EXPECT_EQ(g.Donne_TimingsCCD(1, 0).dwHBlankD, 400u);
    EXPECT_EQ(g.Donne_CentrageVertical135(), 0);
}

TEST_F(EtapesCalibration, ApsWindowsAreStoredAndOtherCarriersKeepTheirs)
{
    // Carrier type 1 is APS; the approximate black step has to run before the windows are
    // measured.
    JusquA(1, 1);
    TimingsCCD avant = g.Donne_TimingsCCD(8, 1);
    ASSERT_TRUE(calibration.CalibrationDecalageHauteur());
    for (int masque : {1, 2, 4, 8})
    {
        const TimingsCCD t = g.Donne_TimingsCCD(masque, 1);
        EXPECT_EQ(t.dwHBlankD + 2496, t.dwHBlankF) << masque; // the APS photo height
        EXPECT_EQ(t.dwLenF, t.dwHBlankF + 8) << masque;
    }
    // The step moves the photo window and the end of the line readout that follows it, and leaves
    // the line length alone.
    EXPECT_EQ(g.Donne_TimingsCCD(8, 1).dwTgF, avant.dwTgF);

    avant = g.Donne_TimingsCCD(1, 2);
    calibration.PrepareDensites(2);
    // For a carrier that is neither 135 nor APS the step counts as a success without measuring, so
    // a long calibration can go on with the stored windows.
    EXPECT_TRUE(calibration.CalibrationDecalageHauteur());
    EXPECT_TRUE(Contient("-Dbg ScanCalib MesureDecalageHauteur ne fonctionne que pour 135, ou APS"));
    EXPECT_EQ(g.Donne_TimingsCCD(1, 2).dwHBlankD, avant.dwHBlankD);
}

TEST_F(EtapesCalibration, On120FilmWithoutTheHighResolutionsOnlyTheMiddleBinningIsCalibrated)
{
    // Runs no step and only prepares the densities for carrier type 2, so the step under test can
    // be checked by itself.
    JusquA(0, 2);
    ASSERT_TRUE(calibration.CalibrationNoirApproximatif());
    EXPECT_TRUE(Contient("Bis: Binning[0] Set [1] Offset RGB"));
    EXPECT_FALSE(Contient("Bis: Binning[1]"));
    // The offset of the binning that was skipped stays at 0.
    EXPECT_EQ(calibration.Donne_OffsetADC(1, 0, 0), 0);
}

// One case of the integration-time search: the film type, the line length that limits the time,
// whether the result must be accepted, and the trace that tells which rule decided.
struct CasRepli
{
    int media;
    std::uint32_t tgf; // the longest time is tgf - 10
    bool accepte;
    const char* trace;
};

TEST_F(EtapesCalibration, AReducedSetOutOfReachIsAcceptedOnlyNearTheAimOrForBrightPositiveFilm)
{
    // The light adds about 0.634 count per unit of time. A line of 4300 allows 4290 units, hence
    // about 2795, close enough to 3075. A line of 3500 allows 3490 and about 2288: too low for
    // negative film, but above the 2069 that positive film accepts for red. A line of 3100 allows
    // 3090 and about 2034, which is refused for both.
    for (const CasRepli& c : {
             CasRepli{1, 20000, true, "*** Resolution = 8 Valeurs Cible = 3075 3075 3075"},
             CasRepli{1, 4300, true, "*** DEROGATION - Resolution = 8"}, // about 280 short of the aim
             CasRepli{1, 3500, false, "Unable to find integration times for reduce set"},
             CasRepli{2, 3500, true, "*** DEROGATION POSITIF - Valeurs dérogation = 2069 1149 819"},
             CasRepli{2, 3100, false, "Unable to find integration times for reduce set"}, // red below 2069
         })
    {
        CalibrationSimulee simulee;
        simulee.Scanner().Affecte_Media(c.media);
        CScannerTq4400Calibration cal(&simulee.Scanner());
        cal.PrepareDensites(0);
        ASSERT_TRUE(cal.CalibrationNoirApproximatif());
        ASSERT_TRUE(cal.ConditionEclairage(0, 0));
        TimingsCCD t = simulee.Gestion().Donne_TimingsCCD(2, 0);
        t.dwTgF = c.tgf;
        // A window of 200 pixels near the middle of the film is enough to measure the level.
        t.dwHBlankD = 2900;
        t.dwHBlankF = 3100;
        EXPECT_EQ(cal.AjusteTempsIntegrationSetReduit(8, t, 1000, 3000), c.accepte) << c.tgf;
        EXPECT_TRUE(ContientTrace(simulee.Textes(), c.trace)) << c.tgf;
        if (c.accepte)
            EXPECT_LE(TempsIntegration(t, 0), c.tgf - 10) << c.tgf;
        else
            EXPECT_EQ(simulee.Scanner().GetGS_Error(), GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE);
    }
}

TEST_F(EtapesCalibration, ExposureSetsFollowTheTargetsAndTheCarrier)
{
    calibration.PrepareDensites(0); // negative film: saturation densities 0.18, 0.45, 0.6
    const ResultatCalibration r135 = calibration.CalculeResultatSets(2, 2, {1000, 1000, 1000});
    // The factor is 3800 / 3000 times ten to the power of the density: red gives 1917.2, green
    // 3569.9 and blue 5042.7. The expected times are the multiples of four just below: 1916, 3568
    // and 5040.
    EXPECT_EQ(TempsIntegration(r135.timings[0], 0), 1916u);
    EXPECT_EQ(TempsIntegration(r135.timings[0], 1), 3568u);
    EXPECT_EQ(TempsIntegration(r135.timings[0], 2), 5040u);
    EXPECT_EQ(TempsIntegration(r135.timings[0], 3), 4999u);
    EXPECT_EQ(TempsIntegration(r135.timingsSetReduit, 0), 1000u);
    EXPECT_EQ(r135.nbSets, 2);
    EXPECT_EQ(r135.timings[1].dwTgF, 40000u);
    EXPECT_EQ(r135.timings[1].dwTgD, 39920u);
    // The over set doubles the line and the times with it: 2 x 1916 = 3832. The period setting
    // doubles too, while dwKP is divided by four.
    EXPECT_EQ(TempsIntegration(r135.timings[1], 0), 3832u);
    const ConsignesPV pv = g.Donne_ConsignesPV(2, 0);
    EXPECT_EQ(r135.consignes[1].dwConsigne, 2 * pv.dwConsigne);
    EXPECT_EQ(r135.consignes[1].dwKP, pv.dwKP / 4);

    calibration.PrepareDensites(2);
    const ResultatCalibration r120 = calibration.CalculeResultatSets(2, 2, {1000, 1000, 1000});
    // With carrier type 2 the over set is not a doubling of the normal one: its line length and
    // control settings are fixed values. The gap of 80 between dwTgD and dwTgF is the same as for
    // 135.
    EXPECT_EQ(r120.timings[1].dwTgF, 23000u);
    EXPECT_EQ(r120.timings[1].dwTgD, 22920u);
    EXPECT_EQ(r120.consignes[1].dwConsigne, 2500);
    EXPECT_EQ(r120.consignes[1].dwKI, 2000);

    const ResultatCalibration haute = calibration.CalculeResultatSets(1, 1, {1000, 1000, 1000});
    EXPECT_EQ(haute.nbSets, 1);
    EXPECT_EQ(TempsIntegration(haute.timings[0], 3), 9999u);
}

TEST_F(EtapesCalibration, MeasuredPassageDensitiesAgreeWithTheTimesUntilTheNormalSetSaturates)
{
    s.Constante("CALIBRATION_TYPE", "MEASURE");
    // The calibration type is changed first and the object built afterwards, so that its steps run
    // with the new type.
    CScannerTq4400Calibration mesure(&s.Scanner());
    mesure.PrepareDensites(0);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE((mesure.*ETAPES[i])()) << i;
    ASSERT_TRUE(mesure.CalibrationDensitePassageSetReduitVersSets());
    const ResultatCalibration& r = *g.Donne_ResultatCalibration(8);
    // The calculated densities come from the ratio of the times, about log10(1.916) = 0.28 for
    // red. The measured ones come from the light, so they fall below this as soon as the normal
    // set reaches full scale.
    const TripletReel calcul = DensitesPassageCalculees(r.timings[0], r.timingsSetReduit);
    EXPECT_NEAR(r.densitesSetReduit[0][0], calcul[0], 0.01); // red stays below full scale at 12 V
    EXPECT_LT(r.densitesSetReduit[0][1], calcul[1] - 0.1);   // green saturates
    EXPECT_TRUE(Contient("-Inf ScanLampe Set(millivolt=12000, IR=0)"));
}

TEST_F(EtapesCalibration, TheMixedTypeDerivesTheOverSetFromTheMeasuredNormalSet)
{
    s.Constante("CALIBRATION_TYPE", "MIXTE");
    CScannerTq4400Calibration mixte(&s.Scanner());
    mixte.PrepareDensites(0);
    // Five steps, so that the passage densities are included; their result is what is checked
    // here.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE((mixte.*ETAPES[i])()) << i;
    const ResultatCalibration& r = *g.Donne_ResultatCalibration(8);
    // The over set lasts twice as long as the normal one, so its density is the normal one plus
    // log10(2), about 0.301. Measuring the over set would not give this difference for a saturated
    // channel.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(r.densitesSetReduit[1][c] - r.densitesSetReduit[0][c], std::log10(2.0), 0.001) << c;
}

TEST_F(EtapesCalibration, NegativeFilmWithoutRedDensityBetweenTheSetsIsRefused)
{
    s.Constante("CALIBRATION_TYPE", "MEASURE");
    // With a target of 2000 in place of 3800, red gets 2000 / 3000 x 1.514 = 1.009 times the
    // reduced time, a density of about 0.004, which is next to nothing.
    s.Constante("TARGET_NORMAL_SET_LEVEL", "2000"); // normal set barely longer than the reduced one
    CScannerTq4400Calibration mesure(&s.Scanner());
    mesure.PrepareDensites(0);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE((mesure.*ETAPES[i])()) << i;
    EXPECT_FALSE(mesure.CalibrationDensitePassageSetReduitVersSets());
    EXPECT_TRUE(Contient("#ERR ScanCalib GS_ERROR_SW_COMPUTE_REDUCED_SET_FAILURE"));
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0xC00D);
    EXPECT_EQ(s.Scanner().GetGS_Action(), 2);
}

TEST_F(EtapesCalibration, AWhiteLineOfFewerThanAHundredPixelsIsRefused)
{
    JusquA(6);
    ResultatCalibration& r = *g.Donne_ResultatCalibration(1);
    // The window is narrowed to 99 pixels, one below the limit, after the six earlier steps have
    // succeeded with the real one.
    r.timingsSetReduit.dwHBlankF = r.timingsSetReduit.dwHBlankD + 99;
    EXPECT_FALSE(calibration.CalibrationDensiteTheorique0Virtuel());
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0xC00E);
}

TEST_F(EtapesCalibration, LightingCodesOutsideTheirRangeFailSilently)
{
    // The commands sent while opening the scanner are dropped, so what is counted below comes from
    // the calls under test.
    s.Sim().ClearReceived();
    // A bad second code is refused before anything is sent. A bad first code may let other
    // commands through, so there the test looks just for the filter command.
    EXPECT_FALSE(calibration.ConditionEclairage(0, 2));
    EXPECT_TRUE(s.Sim().Received().empty());
    EXPECT_FALSE(calibration.ConditionEclairage(2, 0));
    for (const auto& texte : s.Sim().ReceivedText())
        EXPECT_EQ(texte.find("CTL 20"), std::string::npos) << texte; // the filter never moved
    EXPECT_FALSE(Contient("#ERR ScanCalib"));
}

TEST_F(EtapesCalibration, SumsNeedTheirConsecutiveSuccesses)
{
    ASSERT_TRUE(calibration.ConditionEclairage(1, 0));
    TimingsCCD valeurs = g.Donne_TimingsCCD(1, 0);
    // A window of 200 pixels and equal times for the three colours are enough here, as the test
    // counts readings and ignores the sums.
    valeurs.dwHBlankD = 2896;
    valeurs.dwHBlankF = 3096;
    valeurs.dwLogR = valeurs.dwLogG = valeurs.dwLogB = 2500;
    // Counts the commands that start an acquisition, so failed attempts are included.
    auto lectures = [&]
    {
        int n = 0;
        for (const auto& texte : s.Sim().ReceivedText())
            n += texte.rfind("CTL 73", 0) == 0;
        return n;
    };
    int sommes[3] = {};
    // Two successes, a failed register read, then three successes.
    s.Sim().ClearReceived();
    // Six register reads pass, which is two acquisitions of three reads, and the seventh fails.
    // The failure sets the run of successes back to zero: 2 + 1 + 3 = 6 acquisitions, where
    // keeping the count would have ended at 4.
    s.Sim().FailCommandAfter(0x1003, 0x70, 6, 1);
    EXPECT_TRUE(calibration.AcquisitionSommes12bits(sommes, 1, 1000, valeurs, nullptr, 3, 100));
    EXPECT_EQ(lectures(), 6);
    // A failure at every try, the last one the hundredth.
    s.Sim().ClearReceived();
    s.Sim().FailCommand(0x1003, 0x70, 100000);
    // The last two arguments are the consecutive successes required and the most attempts allowed.
    // With every read failing, the call gives up after exactly 100.
    EXPECT_FALSE(calibration.AcquisitionSommes12bits(sommes, 1, 1000, valeurs, nullptr, 3, 100));
    EXPECT_EQ(lectures(), 100);
    EXPECT_TRUE(Contient("#ERR ScanCalib failed to acquire AcquisitionSommes12bits"));
}

TEST_F(EtapesCalibration, TheInfraredLampStaysAsItWas)
{
    JusquA(5);
    // The infrared lamp is lit beforehand, so the test tells restoring the earlier state from
    // simply switching the lamp off at the end.
    ASSERT_TRUE(s.Scanner().Affecte_EtatIR(true, false));
    ASSERT_TRUE(calibration.CalibrationPrnuIR());
    EXPECT_TRUE(s.Sim().State().lamp.ir);
}

TEST_F(EtapesCalibration, TheInfraredGainsAreWrittenOutInDebugMode)
{
    JusquA(5);
    // The table is written to a file when this debug bit is set; the photo height is part of the
    // file name.
    g.Affecte_ModeDebug(0x100);
    ASSERT_TRUE(calibration.CalibrationPrnuIR());
    const auto lignes = testsupport::split_lines(testsupport::read_file(
        platform::data_root() / "Logs" / ("PRNU_IR_" + std::to_string(HAUTEUR_PHOTO) + ".txt")));
    // One line for each CCD pixel of the photo, starting with its index padded to five columns.
    ASSERT_EQ(lignes.size(), std::size_t(HAUTEUR_PHOTO));
    EXPECT_EQ(lignes[0].rfind("    0 LinIR: ", 0), 0u) << lignes[0];
    EXPECT_NE(lignes[0].find(" => PRNU : "), std::string::npos);
}

TEST_F(EtapesCalibration, AnInvalidSetIsReportedWithoutItsValues)
{
    JusquA(7);
    // This value is -1 once read as signed. The report must then replace the rows of that set by
    // one INVALID line and still print the reduced set of the same class.
    g.Donne_ResultatCalibration(1)->timings[0].dwTgD = 0xFFFFFFFF;
    calibration.TraceResultats();
    EXPECT_TRUE(Contient("-Inf ScanCalib HR SET NORMAL INVALID (negative value) --"));
    EXPECT_FALSE(Contient("HR SET NORMAL LenD"));
    EXPECT_TRUE(Contient("HR SET REDUIT LenD LenF"));
}

TEST(TypeCalibrationTest, OnlyTheExactNamesChooseMeasureOrMixed)
{
    // The comparison is exact and case sensitive, and a text that matches no name falls back to
    // type 1, calculation. So "measure" in lower case gives 1 where "MEASURE" gives 0.
    for (auto [texte, type] :
         {std::pair{"MEASURE", 0}, {"CALCULATION", 1}, {"MIXTE", 2}, {"measure", 1}, {"", 1}, {"Mixte", 1}})
        EXPECT_EQ(TypeCalibration(texte), type) << texte;
}

} // namespace
