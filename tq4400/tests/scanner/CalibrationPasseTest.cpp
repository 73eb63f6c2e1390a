#include "ScannerObjetTestSupport.h"

#include <gtest/gtest.h>

// The pass remembers for the whole process what it last calibrated for, so one test runs the
// sequence.
TEST(CalibrationPasse, TheFirstPassOfTheProcessIsCompleteAndTheNextShortUnlessSomethingChanged)
{
    {
        ScannerSimule s;
        CScannerTq4400& scanner = s.Scanner();
        ASSERT_TRUE(scanner.Lamp_Set(19000, false));

        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCompletes, 1);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCourtes, 1);

        scanner.Affecte_Media(2);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCompletes, 2);

        scanner.ForceCalibration(true);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCompletes, 3);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCourtes, 2);

        // Into and out of the encoder calibration mode the scanner calibrates again; mode 2 does not.
        scanner.Affecte_ModeCalibration(1);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCompletes, 4);
        scanner.Affecte_ModeCalibration(0);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCompletes, 5);
        scanner.Affecte_ModeCalibration(2);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_EQ(s.Calibration().nbCompletes, 5);
        EXPECT_EQ(s.Calibration().nbCourtes, 3);
        scanner.Affecte_ModeCalibration(0);

        // An SPI failure warning makes the pass try again.
        s.Sim().RaiseWarning(1);
        ASSERT_TRUE(scanner.CAL_Prescan2());
        EXPECT_TRUE(ContientTrace(s.Textes(), "#ERR ScanCalib CAL_Prescan2() ESSAI:1 failed"));
        EXPECT_EQ(scanner.GetGS_Warning(), 0);

        s.Calibration().reussit = false;
        EXPECT_FALSE(scanner.CAL_Prescan2());
        EXPECT_EQ(scanner.GetGS_Error(), 0xC00D); // nothing more precise was set
        EXPECT_TRUE(ContientTrace(s.Textes(), "#ERR ScanCalib Calibration courte() échec"));

        scanner.SetGS_Error(0, 0);
        s.Sim().InsertCarrier(scannersim::SimCarrier::None);
        EXPECT_FALSE(scanner.CAL_Prescan2());
        EXPECT_EQ(scanner.GetGS_Error(), 0xC00F);
    }

    // A scanner opened after that one closed holds no results yet: a short calibration would work on
    // empty sets, so its first pass is complete even though nothing changed and no force is asked.
    ScannerSimule suivant;
    ASSERT_TRUE(suivant.Scanner().Lamp_Set(19000, false));
    suivant.Scanner().Affecte_Media(2);        // the film the last calibration was made for
    suivant.Scanner().ForceCalibration(false); // as a diagnostic's parameters may ask
    ASSERT_TRUE(suivant.Scanner().CAL_Prescan2());
    EXPECT_EQ(suivant.Calibration().nbCompletes, 1);
    EXPECT_EQ(suivant.Calibration().nbCourtes, 0);
    ASSERT_TRUE(suivant.Scanner().CAL_Prescan2());
    EXPECT_EQ(suivant.Calibration().nbCourtes, 1);
}
