/*
 * Runs the focus procedures end to end on the simulated scanner and checks their results, log
 * lines, saved settings and the questions put to the operator. Each test builds a FocusBench,
 * queues the dialog answers and sets the lens or the operator before Run, since the procedure is
 * already over when Run returns. During Run the bench's pump calls the operator at each pass, and
 * that callback turns the lens or aborts. The sweep tests share Balaye for this; what the run left
 * behind is then read through ValeurApres for the log and Reglage for the ini files.
 */
#include "FocaleBench.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace focale_procedures
{

using focalebench::FocusBench;

// These are the ids given to Run. The kind noted beside each is a separate numbering: id 42 has
// kind 38, while Run(38) further down starts the test whose id is 38.
constexpr int kCameraSpacer = 40; // kind 42
constexpr int kPreFocus = 41;     // kind 41
constexpr int kAdjust = 42;       // kind 38
constexpr int kTopBottom = 43;    // kind 40
constexpr int kCheck = 155;       // kind 39

// The operator's turning of the lens once the pattern is found: from CoeffG 1972 one CoeffG a pass
// over the whole axis (50 wide round 2000), then to `fin` where he stops.
void Balaye(FocusBench& banc, std::array<double, 3> nets, double fin, double flou = 0.06)
{
    // No blur during the search, wherever the crosses are sharpest. With the default 0.06, a cross
    // sharpest at 1986 would already be blurred by 14 x 0.06 = 0.84 pixel here.
    banc.Lens(2000, nets, 0.0);
    // The callback runs after Balaye has returned, so the count lives on the heap and the other
    // values are captured by copy. Only the bench is held by reference, and it owns the callback.
    auto tours = std::make_shared<int>(0);
    banc.operateur = [&banc, nets, fin, flou, tours](int)
    {
        // Passes spent searching do not count as turns, so the sweep starts at the same CoeffG
        // however long the search takes.
        if (!banc.Logged("Pattern position found..."))
            return;
        const int tour = ++*tours;
        // Turns 1 to 56 give CoeffG 1973 to 2028, which covers the axis from 1975 to 2025 with a
        // margin at both ends. A best place of 2003 is met at turn 31. Turns 57 to 60 hold the
        // lens at `fin`, and from turn 61 the operator aborts. This Abort is the normal end of a
        // sweep: the tests still expect "Accepted" after it.
        if (tour <= 56)
            banc.Lens(1972 + tour, nets, flou);
        else if (tour <= 60)
            banc.Lens(fin, nets, flou);
        else
            banc.Abort();
    };
}

// The number after the text in the first log line holding it, -1 without one.
int ValeurApres(const std::vector<std::string>& log, const std::string& texte)
{
    for (const std::string& ligne : log)
        if (const std::size_t at = ligne.find(texte); at != std::string::npos)
            return std::atoi(ligne.c_str() + at + texte.size());
    return -1;
}

// A missing key reads as an empty string, which is how the tests check that a setting was not
// written.
std::string Reglage(FocusBench& banc, const char* fichier, const std::string& section, const char* cle)
{
    return platform::profile_read(banc.Bench().r.File(fichier), section, cle).value_or("");
}

TEST(FocaleFocus, TheCameraSpacerFindsTheSharpestCoeffGAndAdvises)
{
    FocusBench banc;
    banc.Bench().op.valeursEntrees = {2000};
    Balaye(banc, {2003, 2003, 2003}, 2010);
    CDiagnostic& test = banc.Run(kCameraSpacer);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(test.Donne_Resultat(), "Accepted");
    const std::vector<std::string> log = banc.Log();
    const int meilleur = ValeurApres(log, "Sharp is max at CoeffG=");
    // The operator passes 2003 but stops at 2010, so this shows that the best place comes from the
    // curve and not from the final lens.
    EXPECT_NEAR(meilleur, 2003, 3);
    EXPECT_TRUE(banc.Logged("-------- Actions to get good sharpness at correct CoeffG --------"));
    // A best place above the expected 2000 gives a negative delta. For 2003, ConseilCale with G =
    // 60 and a smallest wedge of 0.3 gives about -0.053 mm: too small for a wedge, so the screws
    // come first in the list, and the top one is unscrewed.
    EXPECT_TRUE(banc.Logged("1. Unscrew Top"));
    // The crosses found stay where the operator stopped, the lens magnifying by 1.005.
    const int gauche = std::atoi(
        Reglage(banc, "Parametres/scanbench_diag.ini", test.Donne_NomSection(), "REFERENCE_LEFT_CROSS_X")
            .c_str());
    const int droite = std::atoi(
        Reglage(banc, "Parametres/scanbench_diag.ini", test.Donne_NomSection(), "REFERENCE_RIGHT_CROSS_X")
            .c_str());
    // The distance between the crosses in pixels is the CoeffG itself, so it must match the 2010
    // where the lens was left.
    EXPECT_NEAR(droite - gauche, 2010, 1);
    EXPECT_NEAR(gauche, 196, 2);
}

TEST(FocaleFocus, PreFocusAcceptsNearTheBestAndRefusesFarFromIt)
{
    // VerdictPreFocus accepts up to 9 from the best. 2005 is 2 away from 2003 and 2020 is 17 away,
    // so a best place found a few CoeffG off does not change either outcome.
    const struct
    {
        double fin;
        bool accepte;
        const char* ligne;
    } cas[] = {
        {2005, true, "==> This adjustment can be accepted"},
        {2020, false, "==> This adjustment is not good enough"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.fin);
        FocusBench banc;
        banc.Bench().op.valeursEntrees = {2000};
        Balaye(banc, {2003, 2003, 2003}, c.fin);
        CDiagnostic& test = banc.Run(kPreFocus);
        EXPECT_EQ(test.IsAccepted(), c.accepte) << test.Donne_Resultat();
        EXPECT_TRUE(banc.Logged(c.ligne));
        if (!c.accepte)
        {
            EXPECT_EQ(test.Donne_Resultat(), "Rejected, need Sharpness adjustment");
        }
    }
}

TEST(FocaleFocus, TheAdjustmentWantsTheBestInToleranceAndTheLensLeftThere)
{
    const struct
    {
        // `net` is where all three crosses are sharpest, `fin` where the operator leaves the lens.
        // The verdict judges them separately, so each of the two refusals puts just one of them at
        // 2015, outside the tolerance but still within the sweep.
        double net;
        double fin;
        const char* resultat;
    } cas[] = {
        {2001, 2001, "Accepted"},
        // The best inside, the lens left outside.
        {2001, 2015, "Aborted, need CoeffG adjustment"},
        // The best outside, the lens left inside.
        {2015, 2001, "Aborted, need Sharpness adjustment"},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.resultat);
        FocusBench banc;
        // The sharpness written on the film is reached at the best place.
        banc.Bench().op.valeursEntrees = {2000, 45};
        Balaye(banc, {c.net, c.net, c.net}, c.fin);
        CDiagnostic& test = banc.Run(kAdjust);
        EXPECT_EQ(test.Donne_Resultat(), c.resultat);
        // The std::string makes this compare the text; two plain C strings would compare
        // addresses.
        EXPECT_EQ(test.IsAccepted(), std::string(c.resultat) == "Accepted");
        EXPECT_EQ(banc.Bench().op.valeursDemandees,
                  (std::vector<std::string>{"CoeffG Expected Value", "Sharpness Expected Value"}));
    }
}

TEST(FocaleFocus, TopBottomAdvisesTheScrewsOnlyOnATiltedLens)
{
    // The tilted lens puts the best places 2016 - 1986 = 30 apart, well over the 12 that
    // DecisionHautBas still allows. The flat one puts them all at 2001, where no screw advice is
    // due.
    const struct
    {
        std::array<double, 3> nets; // left (top), centre, right (bottom)
        bool vis;
    } cas[] = {
        {{2001, 2001, 2001}, false},
        {{1986, 2001, 2016}, true},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.vis);
        FocusBench banc;
        banc.Bench().op.valeursEntrees = {2000};
        Balaye(banc, c.nets, 2001);
        CDiagnostic& test = banc.Run(kTopBottom);
        const std::vector<std::string> log = banc.Log();
        const int haut = ValeurApres(log, "Top max : ");
        const int centre = ValeurApres(log, "Center max : ");
        const int bas = ValeurApres(log, "Bot max : ");
        EXPECT_NEAR(centre, c.nets[1], 4);
        if (c.vis)
        {
            // Each cross is found sharpest on its own side; the ends are more than 12 apart.
            EXPECT_LT(haut, centre);
            EXPECT_LT(centre, bas);
            EXPECT_GT(bas - haut, 12);
        }
        else
        {
            EXPECT_NEAR(haut, c.nets[0], 4);
            EXPECT_NEAR(bas, c.nets[2], 4);
        }
        // Both checks work in the two directions: the advice and its result must appear on the
        // tilted lens and be absent on the flat one.
        EXPECT_EQ(banc.Logged("----- Actions to get correct focus top / bottom   -----"), c.vis);
        EXPECT_EQ(test.Donne_Resultat() == "Aborted, need sharpness adjustment", c.vis)
            << test.Donne_Resultat();
        EXPECT_FALSE(test.IsRunning());
        if (c.vis)
        {
            // The top sharpest below the bottom: both screws the same way by a third of the gap.
            EXPECT_TRUE(banc.Logged("1. Screw Top "));
            EXPECT_TRUE(banc.Logged("2. Screw Bottom "));
        }
    }
}

TEST(FocaleFocus, TheCheckEndsAfterFourCyclesAndKeepsThePositionsItFound)
{
    FocusBench banc;
    banc.Bench().op.valeursEntrees = {2000, 45};
    // The lens stays perfectly sharp at 2000 and no operator is set, so nobody aborts. The check
    // has to leave its loop by itself before the bench's limit of 400 passes, which would fail the
    // test.
    banc.Lens(2000, {2000, 2000, 2000});
    CDiagnostic& test = banc.Run(kCheck);
    EXPECT_EQ(test.Donne_Resultat(), "Accepted") << ::testing::PrintToString(banc.Log());
    EXPECT_TRUE(banc.Logged("CoeffG=2000  Sharp="));
    EXPECT_TRUE(banc.Logged("==> This adjustment is OK"));
    // Unlike the camera spacer, the check leaves no cross position in its own section.
    EXPECT_EQ(
        Reglage(banc, "Parametres/scanbench_diag.ini", test.Donne_NomSection(), "REFERENCE_LEFT_CROSS_X"),
        "");
}

TEST(FocaleFocus, UnchangedExpectedValuesAreWrittenBack)
{
    FocusBench banc;
    // The leading zeros reveal the write: the values equal the answers 2000 and 60, but the file
    // would still read "02000" and "060" if unchanged values were skipped.
    banc.Bench().r.Write(
        "Parametres/scanbench.ini",
        "[135_NEW_TARGET_EXPECTED_VALUES]\nEXPECTED_DISTANCE=02000\nEXPECTED_SHARPNESS=060\n");
    banc.Bench().op.valeursEntrees = {2000, 60};
    // The operator stops at once: the values are written before anything is measured.
    banc.operateur = [&](int) { banc.Abort(); };
    banc.Run(kAdjust);
    EXPECT_EQ(
        Reglage(banc, "Parametres/scanbench.ini", "135_NEW_TARGET_EXPECTED_VALUES", "EXPECTED_DISTANCE"),
        "2000");
    EXPECT_EQ(
        Reglage(banc, "Parametres/scanbench.ini", "135_NEW_TARGET_EXPECTED_VALUES", "EXPECTED_SHARPNESS"),
        "60");
}

TEST(FocaleFocus, NoExpectedDistanceRefusesBeforeAnyAcquisition)
{
    FocusBench banc;
    banc.Bench().op.valeursEntrees = {0};
    CDiagnostic& test = banc.Run(kCameraSpacer);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL: Expected CoeffG distance must be above 0");
    // No medium was asked for and no lamp calibration was logged, so the refusal comes straight
    // after the dialog.
    EXPECT_TRUE(banc.Bench().op.medias.empty());
    EXPECT_FALSE(banc.Logged("Scanner lamp calibration..."));
}

TEST(FocaleFocus, ACancelledDialogAborts)
{
    // An empty optional is a cancelled dialog. The first case cancels the distance, the second
    // answers it and cancels the sharpness.
    for (const std::deque<std::optional<int>>& reponses :
         {std::deque<std::optional<int>>{std::nullopt}, std::deque<std::optional<int>>{2000, std::nullopt}})
    {
        FocusBench banc;
        banc.Bench().op.valeursEntrees = reponses;
        CDiagnostic& test = banc.Run(kAdjust);
        EXPECT_TRUE(test.IsRejected());
        EXPECT_EQ(test.Donne_Resultat(), "Aborted");
        EXPECT_TRUE(banc.Bench().op.medias.empty());
    }
}

TEST(FocaleFocus, AFilmWithoutThePatternKeepsAdvancingUntilAbort)
{
    FocusBench banc("135-bw-24");
    banc.Bench().op.valeursEntrees = {2000};
    banc.operateur = [&](int passe)
    {
        if (passe == 12)
            banc.Abort();
    };
    // Clears what the simulator has received so far, so that only commands sent during Run are
    // counted.
    banc.motor.Sim().ClearReceived();
    CDiagnostic& test = banc.Run(kCameraSpacer);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Aborted");
    EXPECT_FALSE(banc.Logged("Pattern position found..."));
    // Every move of the search advances the film by 3 steps.
    std::vector<std::string> moves;
    for (const std::string& bloc : banc.motor.Sim().ReceivedText())
        if (bloc.rfind("CTL 40 ", 0) == 0)
            moves.push_back(bloc.substr(0, bloc.find(" len")));
    // Aborting at pass 12 leaves 11 full passes, each with its move. This count also matters to
    // the next check, as all_of is true on an empty list.
    EXPECT_GE(moves.size(), 11u);
    EXPECT_TRUE(
        std::all_of(moves.begin(), moves.end(), [](const std::string& m) { return m == "CTL 40 p1=0 p2=3"; }))
        << ::testing::PrintToString(moves);
    EXPECT_EQ(
        Reglage(banc, "Parametres/scanbench_diag.ini", test.Donne_NomSection(), "REFERENCE_LEFT_CROSS_X"),
        "");
}

TEST(FocaleSharpnessTarget, TheExpectedDistanceIsAskedKeptAndWrittenBeforeTheMedium)
{
    {
        FocusBench banc;
        banc.Bench().op.valeursEntrees = {1987};
        // The medium refused: no acquisition starts.
        banc.Bench().op.reponsesMedia.push_back({false, {}});
        CDiagnostic& test = banc.Run(46);
        EXPECT_EQ(banc.Bench().op.valeursDemandees, std::vector<std::string>{"CoeffG Expected Value"});
        // The distance is already saved although the medium is then refused, which shows that the
        // write does not depend on an acquisition.
        EXPECT_EQ(
            Reglage(banc, "Parametres/scanbench.ini", "135_TARGET_EXPECTED_VALUES", "EXPECTED_DISTANCE"),
            "1987");
        EXPECT_EQ(test.GetMeasure("Expected"), 1987.0);
        EXPECT_EQ(banc.Bench().op.medias.size(), 1u);
        EXPECT_TRUE(test.IsRejected());
    }
    FocusBench annule;
    annule.Bench().op.valeursEntrees = {std::nullopt};
    CDiagnostic& abandon = annule.Run(38);
    EXPECT_EQ(abandon.Donne_Resultat(), "Aborted");
    EXPECT_TRUE(annule.Bench().op.medias.empty());
}

} // namespace focale_procedures
