#include "BancBench.h"
#include "FocaleBench.h"

#include "platform/gdi_constants.h"
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace focale_ratio
{

using focalebench::FocusBench;

constexpr int kRatio = 37;  // kind 33
constexpr int kSpacer = 40; // kind 42
constexpr const char* kPerdu = "FAIL : USB/SCSI out";

std::string DiagIni(FocusBench& banc, int test, const char* cle)
{
    return platform::profile_read(banc.Bench().r.File("Parametres/scanbench_diag.ini"),
                                  banc.Bench().Test(test).Donne_NomSection(), cle)
        .value_or("");
}

// The simulator's blocks from the first one starting with `debut` on, without their data sizes.
std::vector<std::string> Depuis(FocusBench& banc, const std::string& debut)
{
    std::vector<std::string> blocs;
    bool trouve = false;
    for (const std::string& bloc : banc.motor.Sim().ReceivedText())
    {
        trouve = trouve || bloc.rfind(debut, 0) == 0;
        if (trouve)
            blocs.push_back(bloc.substr(0, bloc.find(" len")));
    }
    return blocs;
}

TEST(FocaleRatio, TheFirstRatioComesAfterAColourAndAnInfraredPassAndMatchesTheLens)
{
    FocusBench banc;
    banc.Lens(2000, {2000, 2000, 2000}, 0.0, 1.002);
    banc.operateur = [&](int)
    {
        if (banc.Logged("Ratio="))
            banc.Abort();
    };
    banc.motor.Sim().ClearReceived();
    CDiagnostic& test = banc.Run(kRatio);
    EXPECT_TRUE(test.IsRejected());
    const std::vector<std::string> log = banc.Log();
    const auto ratio =
        std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("Ratio=", 0) == 0; });
    ASSERT_NE(ratio, log.end());
    EXPECT_NEAR(std::atof(ratio->c_str() + 6), 1.002, 0.0006);
    // From the pattern found: the move onto it, the infrared crosses 1150 steps further and back.
    std::vector<std::string> moves;
    for (const std::string& bloc : Depuis(banc, "CTL 40 p1=0 p2=100"))
        if (bloc.rfind("CTL 40 ", 0) == 0)
            moves.push_back(bloc);
    EXPECT_EQ(moves, (std::vector<std::string>{"CTL 40 p1=0 p2=100", "CTL 40 p1=0 p2=1150",
                                               "CTL 40 p1=0 p2=4294966146"}));
    // The colour crosses are kept for the next run, the infrared ones never.
    EXPECT_NEAR(std::atoi(DiagIni(banc, kRatio, "REFERENCE_LEFT_RGB_CROSS_X").c_str()), 200, 2);
    EXPECT_NEAR(std::atoi(DiagIni(banc, kRatio, "REFERENCE_RIGHT_RGB_CROSS_X").c_str()), 2200, 2);
    EXPECT_EQ(DiagIni(banc, kRatio, "REFERENCE_LEFT_IR_CROSS_X"), "");
}

TEST(FocaleRatio, AStopDuringTheSearchWritesNoPositionAndClosesTheScanner)
{
    FocusBench banc("135-bw-24");
    banc.operateur = [&](int passe)
    {
        if (passe == 4)
            banc.Abort();
    };
    banc.motor.Sim().ClearReceived();
    CDiagnostic& test = banc.Run(kRatio);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Aborted");
    EXPECT_EQ(DiagIni(banc, kRatio, "REFERENCE_LEFT_RGB_CROSS_X"), "");
    EXPECT_EQ(DiagIni(banc, kRatio, "REFERENCE_RIGHT_RGB_CROSS_X"), "");
    // The search advances 5 steps a pass; the scanner ends in standby.
    EXPECT_FALSE(Depuis(banc, "CTL 40 p1=0 p2=5").empty());
    EXPECT_FALSE(Depuis(banc, "CTL 08 p1=3").empty());
}

// A scanner command failing on each road of the preparation and the measurement.
struct SEchec
{
    const char* route;
    std::string bloc; // the failing block, as the simulator lists it
    std::uint32_t fonction;
    std::uint8_t commande;
};

// How many blocks starting with `bloc` a clean run sent before its first photo block: those go
// through, the next one fails.
std::uint32_t Avant(const std::vector<std::string>& recus, const std::string& bloc)
{
    std::uint32_t nombre = 0;
    for (const std::string& r : recus)
    {
        if (r.rfind("CTL 05", 0) == 0)
            break;
        nombre += r.rfind(bloc, 0) == 0;
    }
    return nombre;
}

TEST(FocaleRatio, EveryFailedRoadEndsWithAVerdictAndTheScannerClosed)
{
    const SEchec echecs[] = {
        {"LED off", "CTL 10", stillimage::kEscapeControl, 0x10},
        {"photo block", "CTL 05", stillimage::kEscapeControl, 0x05},
        {"scan start", "CTL 01", stillimage::kEscapeControl, 0x01},
        {"data read state", "STA 05", stillimage::kEscapeStatus, 0x05},
        {"black level table", "CTL 7C", stillimage::kEscapeControl, 0x7C},
        {"line acquisition", "CTL 7A", stillimage::kEscapeControl, 0x7A},
    };
    for (const int id : {kSpacer, kRatio})
    {
        std::vector<std::string> propre;
        {
            FocusBench reference;
            reference.Bench().op.valeursEntrees = {2000};
            // Stopped in the search, once the preparation's traffic is all there.
            reference.operateur = [&](int passe)
            {
                if (passe > 1)
                    reference.Abort();
            };
            reference.motor.Sim().ClearReceived();
            reference.Run(id);
            propre = reference.motor.Sim().ReceivedText();
        }
        for (const SEchec& e : echecs)
        {
            SCOPED_TRACE(std::to_string(id) + " " + e.route);
            FocusBench banc;
            banc.Bench().op.valeursEntrees = {2000};
            banc.motor.Sim().ClearReceived();
            // The failing block comes after the photo block for the roads that follow it.
            const std::uint32_t passent =
                e.bloc == "CTL 10" ? Avant(propre, e.bloc) - 1 : Avant(propre, e.bloc);
            banc.motor.Sim().FailCommandAfter(e.fonction, e.commande, passent);
            CDiagnostic& test = banc.Run(id);
            // Not left Running: the page is free again, and the failure is the scanner's, not a cancel.
            EXPECT_TRUE(test.IsRejected());
            EXPECT_EQ(test.Donne_Resultat(), kPerdu);
            // Ejected, then in standby, the lamp back at its colour negative voltage.
            std::vector<std::string> ordres;
            for (const std::string& bloc : Depuis(banc, "CTL 08 p1=6"))
                if (bloc.rfind("CTL 08 ", 0) == 0 || bloc.rfind("CTL 23 ", 0) == 0)
                    ordres.push_back(bloc.substr(0, 11));
            EXPECT_EQ(ordres, (std::vector<std::string>{"CTL 08 p1=6", "CTL 08 p1=3", "CTL 23 p1=0"}));
        }
    }
}

TEST(FocaleRatio, AFailedInfraredAcquisitionEndsWithAVerdict)
{
    FocusBench banc;
    banc.operateur = [&](int)
    {
        // The colour pass is done: the infrared one fails.
        if (banc.Logged("Pattern position found..."))
            banc.motor.Sim().FailCommand(stillimage::kEscapeControl, 0x7A);
    };
    CDiagnostic& test = banc.Run(kRatio);
    EXPECT_EQ(test.Donne_Resultat(), kPerdu);
    EXPECT_TRUE(banc.Bench().r.Traced("AcquisitionMoyenneLignesCCDIR echec)"));
}

TEST(FocaleRatio, ALampNeverSteadyLosesTheScannerAndAFailedCalibrationSaysSo)
{
    for (const int id : {kSpacer, kRatio})
    {
        SCOPED_TRACE(id);
        {
            FocusBench lampe;
            lampe.Bench().op.valeursEntrees = {2000};
            lampe.motor.Sim().SetLampFailure(true);
            CDiagnostic& sansLampe = lampe.Run(id);
            EXPECT_EQ(sansLampe.Donne_Resultat(), kPerdu);
            EXPECT_TRUE(lampe.Bench().r.Traced("Lamp_WaitSteady() timeout)"));
        }
        FocusBench calibration;
        calibration.Bench().op.valeursEntrees = {2000};
        // The converter gains the calibration sends first are refused.
        calibration.motor.Sim().FailCommand(stillimage::kEscapeControl, 0x72, 1000);
        CDiagnostic& sansCalibration = calibration.Run(id);
        EXPECT_TRUE(sansCalibration.IsRejected());
        EXPECT_EQ(sansCalibration.Donne_Resultat(), "FAIL: Calibration error");
        EXPECT_TRUE(calibration.Logged("FAIL: Calibration error"));
    }
}

// A page that shows the curves it was last given: clearing them empties it.
class PageRatio : public BancPage
{
  public:
    void ClearCurves() override { courbes.clear(); }
    // The first ratio logged, NaN when none was.
    double PremierRatio() const
    {
        for (const std::string& ligne : LogTexts())
            if (ligne.rfind("Ratio=", 0) == 0)
                return std::atof(ligne.c_str() + 6);
        return std::nan("");
    }
};

constexpr COLORREF kVert = RGB(0, 255, 0);
constexpr COLORREF kRouge = RGB(255, 0, 0);
constexpr COLORREF kBleu = RGB(0, 0, 255);

// The x of the chart (ratio x 10000) where a curve stands above the chart's top; none is inside it.
std::vector<int> AuDessus(const BancPage::Courbe& courbe)
{
    std::vector<int> x;
    for (std::size_t i = 0; i < courbe.valeurs.size(); ++i)
    {
        EXPECT_FALSE(courbe.valeurs[i] >= 0.5 && courbe.valeurs[i] <= 1.5) << "a point in the chart at " << i;
        if (courbe.valeurs[i] > 1.5)
            x.push_back(9950 + static_cast<int>(i));
    }
    return x;
}

std::vector<int> De(int premier, int dernier)
{
    std::vector<int> x;
    for (int v = premier; v <= dernier; ++v)
        x.push_back(v);
    return x;
}

TEST(FocaleRatio, EachRatioIsShownAgainstTheBandOfItsLimits)
{
    struct
    {
        double lentille; // the infrared image's size against the colour one's
        const char* min; // the test's limits, none: the built-in ones
        const char* max;
        bool dans;
        int premier, dernier; // the band on the chart
    } cas[] = {
        {1.0, nullptr, nullptr, true, 9980, 10020},
        {1.004, nullptr, nullptr, false, 9980, 10020},
        {0.996, nullptr, nullptr, false, 9980, 10020},
        // Beyond the chart: the mark stands on the chart's edge.
        {0.99, nullptr, nullptr, false, 9980, 10020},
        {1.004, "1.003", "1.006", true, 10030, 10050},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(testing::Message() << c.lentille << " " << (c.min ? c.min : "-"));
        FocusBench banc;
        PageRatio page;
        banc.Bench().Manager().SetInterface(&page);
        if (c.min)
            banc.motor.Constants(kRatio, {{"RATIO_MIN", c.min}, {"RATIO_MAX", c.max}});
        banc.Lens(2000, {2000, 2000, 2000}, 0.0, c.lentille);
        banc.operateur = [&](int)
        {
            if (!std::isnan(page.PremierRatio()))
                banc.Abort();
        };
        CDiagnostic& test = banc.Run(kRatio);
        // The ratio is shown, not judged: the operator's stop rejects the test.
        EXPECT_TRUE(test.IsRejected());
        const double ratio = page.PremierRatio();
        ASSERT_FALSE(std::isnan(ratio));
        // Crosses 20 pixels from where the colour ones lie are only half in the first pass's profiles: that
        // ratio is only beyond the chart.
        if (c.lentille < 0.995)
            EXPECT_LT(ratio, 0.995);
        else
            EXPECT_NEAR(ratio, c.lentille, 0.0006);
        EXPECT_EQ(page.range, (std::vector<double>{9950, 10050, 0.5, 1.5}));
        ASSERT_EQ(page.courbes.size(), 2u);
        const BancPage::Courbe* bande = page.Curve("ToleranceRatio");
        ASSERT_NE(bande, nullptr);
        EXPECT_EQ(bande->couleur, c.dans ? kVert : kRouge);
        EXPECT_EQ(AuDessus(*bande), De(c.premier, c.dernier));
        const BancPage::Courbe* marque = page.Curve("CurrentRatio");
        ASSERT_NE(marque, nullptr);
        EXPECT_EQ(marque->couleur, kBleu);
        const int x = std::clamp(static_cast<int>(std::lround(ratio * 10000)), 9950, 10050);
        EXPECT_EQ(AuDessus(*marque), std::vector<int>{x});
        // The chart as it stood is saved at the closing.
        EXPECT_EQ(page.graphSizes.size(), 1u);
    }
}

TEST(FocaleRatio, BeforeAnyRatioTheBandIsShownAlone)
{
    FocusBench banc("135-bw-24");
    PageRatio page;
    banc.Bench().Manager().SetInterface(&page);
    banc.operateur = [&](int passe)
    {
        if (passe == 4)
            banc.Abort();
    };
    CDiagnostic& test = banc.Run(kRatio);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Aborted");
    EXPECT_EQ(page.range, (std::vector<double>{9950, 10050, 0.5, 1.5}));
    ASSERT_EQ(page.courbes.size(), 1u);
    const BancPage::Courbe* bande = page.Curve("ToleranceRatio");
    ASSERT_NE(bande, nullptr);
    EXPECT_EQ(bande->couleur, kRouge);
    EXPECT_EQ(AuDessus(*bande), De(9980, 10020));
    EXPECT_EQ(page.graphSizes.size(), 1u);
}

} // namespace focale_ratio
