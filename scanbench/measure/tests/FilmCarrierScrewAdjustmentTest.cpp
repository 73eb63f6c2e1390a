/*
 * Checks how a measured distance is turned into instructions for two opposing screws of a film
 * carrier. First come the limits, read as percentages from a section of an INI file, which decide
 * whether the ratio of measured to expected is acceptable. Then the difference of the two
 * distances is converted into turns, with separate rules for each kind of carrier and for fine and
 * coarse mode. Differences out of reach are refused without changing the last result, and accepted
 * ones are put into words, with the direction named and the number of turns written without a
 * sign.
 */
#include "measure/FilmCarrierScrewAdjustment.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr const char* SECTION_VIS = "Magnification 135";

// Builds the expected text in full, so spacing, numbering and line ends are checked along with the
// values.
std::string TexteVis(const char* haut, const char* tourHaut, const char* bas, const char* tourBas)
{
    return std::string("1- Film Carrier Top Screw    : ") + haut + " " + tourHaut + " turn(s)\n" +
           "2- Film Carrier Bottom Screw : " + bas + " " + tourBas + " turn(s)\n";
}

struct ToleranceCase
{
    // Each key line ends with a newline, because the header of the next section is appended
    // directly after it.
    const char* ini; // the section's keys, empty for none
    double expected;
    double measured;
    bool inside;
};

class ScrewToleranceTest : public ::testing::TestWithParam<ToleranceCase>
{
  protected:
    testsupport::TempFolder folder{"screws"};
};

TEST_P(ScrewToleranceTest, RatioWithinTheSectionsLimits)
{
    const ToleranceCase& c = GetParam();
    // The second section has a much wider limit of 200 percent. If it were picked up for the
    // section under test, the cases just above the default limit would wrongly pass.
    const std::string file = folder.write("diag.cst", std::string("[") + SECTION_VIS + "]\n" + c.ini +
                                                          "[Other]\nIMAGE_MAX_POURCENT=200\n");
    CFilmCarrierScrewAdjustment screws;
    EXPECT_EQ(screws.EstDansTolerance(file, SECTION_VIS, c.expected, c.measured), c.inside)
        << c.ini << " " << c.measured << " / " << c.expected;
}

// Without keys the limits are 0.9977 and 1.0033, so 1003.2 on 1000 passes and 1003.4 does not. In
// the last four cases a minimum of -1000 percent lets a ratio of -1 or 0 through, and -1000 on
// -1000 even gives exactly 1; they are refused because of the distances themselves.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrewToleranceTest,
    ::testing::Values(ToleranceCase{"", 1000, 1003.2, true}, ToleranceCase{"", 1000, 997.8, true},
                      ToleranceCase{"", 1000, 1003.4, false}, ToleranceCase{"", 1000, 997.6, false},
                      ToleranceCase{"", 1000, 1000, true},
                      ToleranceCase{"IMAGE_MAX_POURCENT=101\nIMAGE_MIN_POURCENT=99\n", 1000, 1009, true},
                      ToleranceCase{"IMAGE_MAX_POURCENT=101\nIMAGE_MIN_POURCENT=99\n", 1000, 1011, false},
                      ToleranceCase{"IMAGE_MAX_POURCENT=101\nIMAGE_MIN_POURCENT=99\n", 1000, 989, false},
                      // Limits are included.
                      ToleranceCase{"IMAGE_MAX_POURCENT=102\nIMAGE_MIN_POURCENT=98\n", 500, 510, true},
                      ToleranceCase{"IMAGE_MAX_POURCENT=102\nIMAGE_MIN_POURCENT=98\n", 500, 490, true},
                      // A distance that is not positive measured nothing.
                      ToleranceCase{"IMAGE_MIN_POURCENT=-1000\n", 0, 1000, false},
                      ToleranceCase{"IMAGE_MIN_POURCENT=-1000\n", -1000, 1000, false},
                      ToleranceCase{"IMAGE_MIN_POURCENT=-1000\n", -1000, -1000, false},
                      ToleranceCase{"IMAGE_MIN_POURCENT=-1000\n", 1000, 0, false}));

TEST(ScrewIniTest, LimitsComeAsRatiosWithTheirDefaults)
{
    testsupport::TempFolder folder("screws");
    const std::string file =
        folder.write("diag.cst", "[Keys]\nIMAGE_MAX_POURCENT=101.5\nIMAGE_MIN_POURCENT=98.5\n"
                                 "[NoKeys]\nOTHER=1\n");
    CFilmCarrierScrewAdjustment screws;
    double minimum = 0.0;
    double maximum = 0.0;
    // The minimum comes before the maximum in the arguments, the reverse of the order of the keys
    // in the file.
    screws.Lecture_INI(file, "NoKeys", minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 0.9977);
    EXPECT_DOUBLE_EQ(maximum, 1.0033);
    screws.Lecture_INI(file, "Keys", minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 0.985);
    EXPECT_DOUBLE_EQ(maximum, 1.015);
    // The variables still hold 0.985 and 1.015 from the call before, so this shows that a missing
    // file writes the defaults instead of leaving the outputs alone.
    screws.Lecture_INI(folder.file("missing.cst"), "Keys", minimum, maximum);
    EXPECT_DOUBLE_EQ(minimum, 0.9977);
    EXPECT_DOUBLE_EQ(maximum, 1.0033);
}

struct TurnCase
{
    int kind;
    double difference; // measured - expected
    bool fine;
    double top; // the top screw's turns, the bottom's being their opposite
};

class ScrewTurnsTest : public ::testing::TestWithParam<TurnCase>
{
};

TEST_P(ScrewTurnsTest, TopAndBottomTurnOpposite)
{
    const TurnCase& c = GetParam();
    CFilmCarrierScrewAdjustment screws;
    // The measured distance comes before the expected one, so a positive difference means too long
    // a distance. The 7.5 has no effect on the turns and is just given back by Donne_Valeur.
    ASSERT_TRUE(screws.Calcule(c.kind, 7.5, 2000 + c.difference, 2000, c.fine))
        << "kind " << c.kind << " d " << c.difference;
    EXPECT_DOUBLE_EQ(screws.Donne_TourHaut(), c.top) << "kind " << c.kind << " d " << c.difference;
    EXPECT_DOUBLE_EQ(screws.Donne_TourBas(), -c.top);
    EXPECT_EQ(screws.Donne_TypePasseVue(), c.kind);
    EXPECT_DOUBLE_EQ(screws.Donne_Valeur(), 7.5);
}

// Fine mode: nothing within the dead band, a quarter turn just beyond it,
// turned against the sign of the difference.
INSTANTIATE_TEST_SUITE_P(
    DeadBand, ScrewTurnsTest,
    ::testing::Values(TurnCase{0, 0, true, 0}, TurnCase{0, 1, true, 0}, TurnCase{0, -1, true, 0},
                      TurnCase{0, 7, true, 0}, TurnCase{0, -7, true, 0}, TurnCase{0, 8, true, -0.25},
                      TurnCase{0, -8, true, 0.25}, TurnCase{1, 0, true, 0}, TurnCase{1, 1, true, 0},
                      TurnCase{1, -1, true, 0}, TurnCase{1, 2, true, 0}, TurnCase{1, -2, true, 0},
                      TurnCase{1, 3, true, -0.25}, TurnCase{1, -3, true, 0.25}, TurnCase{2, 0, true, 0},
                      TurnCase{2, 1, true, 0}, TurnCase{2, -1, true, 0}, TurnCase{2, 2, true, 0},
                      TurnCase{2, -2, true, 0}, TurnCase{2, 3, true, -0.25}, TurnCase{2, -3, true, 0.25},
                      TurnCase{3, 0, true, 0}, TurnCase{3, 1, true, 0}, TurnCase{3, -1, true, 0},
                      TurnCase{3, 10, true, 0}, TurnCase{3, -10, true, 0}, TurnCase{3, 11, true, -0.25},
                      TurnCase{3, -11, true, 0.25}));

// Fine mode moves in quarter turns. For kind 0 the steps end at 11, 16, 21 and 26: 11 still gives
// 0.25 and 12 gives 0.5, up to a full turn at 26. Truncation matters most for kind 1 at 2.9, which
// becomes 2 and stays in the dead band, where rounding to 3 would ask for a quarter turn.
INSTANTIATE_TEST_SUITE_P(FineSteps, ScrewTurnsTest,
                         ::testing::Values(TurnCase{0, 11, true, -0.25}, TurnCase{0, 12, true, -0.5},
                                           TurnCase{0, 16, true, -0.5}, TurnCase{0, -17, true, 0.75},
                                           TurnCase{0, 21, true, -0.75}, TurnCase{0, 22, true, -1.0},
                                           TurnCase{0, -26, true, 1.0}, TurnCase{1, 10, true, -1.0},
                                           TurnCase{1, 7, true, -0.75}, TurnCase{3, 15, true, -1.0},
                                           TurnCase{3, -14, true, 1.0},
                                           // The difference is truncated toward zero.
                                           TurnCase{0, 8.9, true, -0.25}, TurnCase{0, -8.9, true, 0.25},
                                           TurnCase{1, 2.9, true, 0}));

// Coarse mode is proportional: kind 0 makes one turn for 21 and two for 42, kind 1 makes 9 / 6 =
// 1.5. There is no dead band, so a difference of 1 already gives 0.2 for kind 3. At 45, kind 0
// still gives 2 turns and not 45 / 21 = 2.14.
INSTANTIATE_TEST_SUITE_P(Coarse, ScrewTurnsTest,
                         ::testing::Values(TurnCase{1, -9, false, 1.5}, TurnCase{1, 9, false, -1.5},
                                           TurnCase{1, 0, false, 0}, TurnCase{0, 21, false, -1.0},
                                           TurnCase{0, 42, false, -2.0}, TurnCase{0, -45, false, 2.0},
                                           TurnCase{2, -12, false, 2.0}, TurnCase{3, 1, false, -0.2}));

struct RefusedCase
{
    int kind;
    double difference;
    bool fine;
};

class ScrewRefusedTest : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(ScrewRefusedTest, BeyondTheKindsReachNothingChanges)
{
    const RefusedCase& c = GetParam();
    CFilmCarrierScrewAdjustment screws;
    // An accepted calculation comes first, so there is a result of -1.0 turn that a refusal could
    // damage.
    ASSERT_TRUE(screws.Calcule(1, 0, 1010, 1000, true));
    const std::string before = screws.Donne_Texte();
    EXPECT_FALSE(screws.Calcule(c.kind, 0, 3000 + c.difference, 3000, c.fine))
        << "kind " << c.kind << " d " << c.difference;
    EXPECT_EQ(screws.Donne_Texte(), before);
    EXPECT_DOUBLE_EQ(screws.Donne_TourHaut(), -1.0);
}

// Several cases lie one unit beyond the last accepted difference: kind 0 accepts 26 in fine mode
// and 45 in coarse mode, kind 2 accepts 12 in coarse mode and kind 3 accepts 15 in fine mode.
// Kinds 4 and -1 are refused even with no difference at all.
INSTANTIATE_TEST_SUITE_P(Cases, ScrewRefusedTest,
                         ::testing::Values(RefusedCase{0, 50, false}, RefusedCase{0, 46, false},
                                           RefusedCase{0, 27, true}, RefusedCase{0, -27, true},
                                           RefusedCase{1, 15, true}, RefusedCase{2, -13, false},
                                           RefusedCase{3, 16, true}, RefusedCase{4, 0, true},
                                           RefusedCase{-1, 0, false}));

TEST(ScrewTextTest, InstructionsNameTheDirectionOfEachScrew)
{
    CFilmCarrierScrewAdjustment screws;
    // Before the first calculation there is no text at all, not a pair of zero turns.
    EXPECT_EQ(screws.Donne_Texte(), "");
    ASSERT_TRUE(screws.Calcule(1, 0, 1010, 1000, true));
    // The difference of +10 gives the top screw -1.0 turn. A negative number of turns reads
    // "Unscrew", and the bottom screw gets the opposite word with the same amount.
    EXPECT_EQ(screws.Donne_Texte(), TexteVis("Unscrew", "1.00", "Screw", "1.00"));
    // Index 0 is the top screw and 1 the bottom one.
    EXPECT_EQ(screws.Direction(0), "Unscrew");
    EXPECT_EQ(screws.Direction(1), "Screw");

    ASSERT_TRUE(screws.Calcule(1, 0, 991, 1000, false));
    // 991 - 1000 = -9 in coarse mode gives +1.5 turns at the top, so both words change places
    // compared with the first text.
    EXPECT_EQ(screws.Donne_Texte(), TexteVis("Screw", "1.50", "Unscrew", "1.50"));

    // Within the dead band: no turn, the top reading "Screw".
    ASSERT_TRUE(screws.Calcule(3, 0, 1004, 1000, true));
    EXPECT_EQ(screws.Donne_Texte(), TexteVis("Screw", "0.00", "Unscrew", "0.00"));

    std::string shown;
    ASSERT_TRUE(screws.Calcule(0, 0, 992, 1000, true));
    // The text is passed to the callback and also returned, and both must match what Donne_Texte
    // gives afterwards. The difference is -8, the first step beyond the dead band of kind 0, hence
    // a quarter turn.
    EXPECT_EQ(screws.ConstruitTexte([&](const std::string& text) { shown = text; }),
              TexteVis("Screw", "0.25", "Unscrew", "0.25"));
    EXPECT_EQ(shown, screws.Donne_Texte());
}

} // namespace
