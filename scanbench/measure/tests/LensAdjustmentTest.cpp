/*
 * Drives CLensAdjustment, which turns a measured and an expected distance into wedge steps,
 * carrier turns, lens turns and a numbered text that lists them. A table feeds Calcule through one
 * parameterised test, and a row holds the inputs together with the numbers and the whole text they
 * must give. Two plain tests then cover what Reset clears or keeps and which word goes with which
 * sign. Each test run builds its own object, so no state passes from one to the next.
 */
#include "measure/LensAdjustment.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct LensCase
{
    double measured;
    double expected;
    double focal;
    // With 0.3 the 1010 row at focal length 50 leaves the wedge alone; with 0.2 the half-step row
    // changes it by 3 steps.
    double threshold;
    // Signed count of 0.1 mm steps: -6 reads as a decrease of 0.6 mm.
    int wedgeSteps;
    // In sixteenths of a turn; a positive value screws the top carrier. The bottom carrier must
    // turn by the opposite amount, so it needs no field.
    int top;
    // In sixteenths of a turn, with the opposite sense to top: -14 screws the lens, 29 unscrews
    // it.
    int lens;
    const char* text;
};

class LensActionsTest : public ::testing::TestWithParam<LensCase>
{
};

TEST_P(LensActionsTest, WedgeThenCarriersThenLens)
{
    const LensCase& c = GetParam();
    CLensAdjustment lens;
    // The initial size 2.5 and the focal length are read back for each row, so Calcule must store
    // them even when it rejects a distance.
    lens.Calcule(c.measured, c.expected, c.focal, c.threshold, 2.5);
    EXPECT_EQ(lens.Donne_NbCales(), c.wedgeSteps) << c.measured << " / " << c.expected;
    EXPECT_DOUBLE_EQ(lens.Donne_Cale(), c.wedgeSteps * 0.1);
    EXPECT_EQ(lens.Donne_TourHaut(), c.top);
    EXPECT_EQ(lens.Donne_TourBas(), -c.top);
    EXPECT_EQ(lens.Donne_TourLentille(), c.lens);
    EXPECT_EQ(lens.Donne_Texte(), c.text);
    EXPECT_DOUBLE_EQ(lens.Donne_CaleInitiale(), 2.5);
    EXPECT_DOUBLE_EQ(lens.Donne_Focale(), c.focal);
}

// 41.729... mm puts the object-to-image change of 1010 / 1000 at -0.25 mm
// exactly: -2.5 wedge steps, which round away from zero.
constexpr double FOCALE_DEMI_PAS = 41.72907792605114;

// A step that comes to 0 is left out and the numbering closes up: the 1020 row has top 0, so the
// lens is step 2, while in the 980 row it is step 4.
INSTANTIATE_TEST_SUITE_P(Cases, LensActionsTest,
                         ::testing::Values(LensCase{1000, 1000, 50, 0.3, 0, 0, 0, ""},
                                           LensCase{1010, 1000, 50, 0.3, 0, -14, -14,
                                                    "1- Unscrew the Top Film Carrier of 14/16 turn(s)\n"
                                                    "2- Screw the Bottom Film Carrier of 14/16 turn(s)\n"
                                                    "3- Screw the lens of 14/16 turn(s)\n"},
                                           LensCase{1020, 1000, 50, 0.3, -6, 0, -29,
                                                    "1- Decrease Wedge Size of : 0.6 mm\n"
                                                    "2- Screw the lens of 29/16 turn(s)\n"},
                                           LensCase{980, 1000, 50, 0.3, 6, -1, 29,
                                                    "1- Increase Wedge Size of : 0.6 mm\n"
                                                    "2- Unscrew the Top Film Carrier of 1/16 turn(s)\n"
                                                    "3- Screw the Bottom Film Carrier of 1/16 turn(s)\n"
                                                    "4- Unscrew the lens of 29/16 turn(s)\n"},
                                           LensCase{1010, 1000, FOCALE_DEMI_PAS, 0.2, -3, 2, -12,
                                                    "1- Decrease Wedge Size of : 0.3 mm\n"
                                                    "2- Screw the Top Film Carrier of 2/16 turn(s)\n"
                                                    "3- Unscrew the Bottom Film Carrier of 2/16 turn(s)\n"
                                                    "4- Screw the lens of 12/16 turn(s)\n"},
                                           // A distance that is not positive measured nothing.
                                           LensCase{0, 1000, 50, 0.3, 0, 0, 0, ""},
                                           LensCase{1000, 0, 50, 0.3, 0, 0, 0, ""},
                                           LensCase{-1010, 1000, 50, 0.3, 0, 0, 0, ""},
                                           LensCase{1010, -1000, 50, 0.3, 0, 0, 0, ""}));

TEST(LensAdjustmentTest, ResetKeepsTheWedgeStepsAndInitialSize)
{
    CLensAdjustment lens;
    EXPECT_DOUBLE_EQ(lens.Donne_Ratio(), 1.0);
    lens.Calcule(1020, 1000, 50, 0.3, 2.5);
    EXPECT_DOUBLE_EQ(lens.Donne_Ratio(), 1.02);
    EXPECT_DOUBLE_EQ(lens.Donne_Mesure(), 1020);
    EXPECT_DOUBLE_EQ(lens.Donne_Attendu(), 1000);
    // The step count stays at -6 while the size in millimetres drops to 0, so after a Reset the
    // two no longer agree.
    lens.Reset();
    EXPECT_EQ(lens.Donne_NbCales(), -6);
    EXPECT_DOUBLE_EQ(lens.Donne_CaleInitiale(), 2.5);
    EXPECT_DOUBLE_EQ(lens.Donne_Ratio(), 1.0);
    EXPECT_DOUBLE_EQ(lens.Donne_Cale(), 0.0);
    EXPECT_EQ(lens.Donne_TourLentille(), 0);
    EXPECT_EQ(lens.Donne_Texte(), "");
}

TEST(LensAdjustmentTest, DirectionsFollowTheSignsAndTheTextGoesToItsWindow)
{
    CLensAdjustment lens;
    // With nothing calculated all amounts are 0, and 0 still needs a word: the carriers and the
    // lens take the one for a positive top or lens value, the wedge the one for a negative value.
    EXPECT_EQ(lens.Direction(0), "Screw");
    EXPECT_EQ(lens.Direction(1), "Unscrew");
    EXPECT_EQ(lens.DirectionLentille(), "Unscrew");
    EXPECT_EQ(lens.DirectionCale(), "Decrease");
    lens.Calcule(1010, 1000, 50, 0.3, 0);
    EXPECT_EQ(lens.Direction(0), "Unscrew");
    EXPECT_EQ(lens.Direction(1), "Screw");
    EXPECT_EQ(lens.DirectionLentille(), "Screw");
    std::string shown = "old";
    EXPECT_EQ(lens.ConstruitTexte([&](const std::string& text) { shown = text; }), lens.Donne_Texte());
    EXPECT_EQ(shown, lens.Donne_Texte());
}

} // namespace
