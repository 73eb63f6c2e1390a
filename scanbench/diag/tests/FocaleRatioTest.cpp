#include "FocaleBench.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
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
            EXPECT_TRUE(test.IsRejected());
            EXPECT_EQ(test.Donne_Resultat(), kPerdu);
            // Ejected, in standby, the lamp back at its colour negative voltage.
            const std::vector<std::string> fin = Depuis(banc, "CTL 08 p1=3");
            EXPECT_FALSE(fin.empty());
            EXPECT_TRUE(std::any_of(fin.begin(), fin.end(),
                                    [](const std::string& b) { return b.rfind("CTL 23", 0) == 0; }));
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

} // namespace focale_ratio
