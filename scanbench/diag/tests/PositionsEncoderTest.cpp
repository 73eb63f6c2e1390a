#include "PositionsBench.h"

#include "../../../tq4400/tests/calibration/ScanCodeurTestSupport.h"

#include "acquisition/DonneesPhotoScanCodeur.h"
#include "calibration/CalCodeurE3.h"
#include "calibration/FichiersDiagnostic.h"
#include "scanner/CheminsDonnees.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace positionsencoder
{

namespace fs = std::filesystem;

constexpr int kEncoder135 = 52;
constexpr int kEncoderSlide = 126;

// The four files of the encoder film's scan, as the scan of a 135 encoder film leaves them.
void EncoderScan()
{
    SScanCodeur scan;
    scan.Ecrit(fs::path(CheminDiagnostic(CDonneesPhotoScanCodeur::FICHIER_INFOS)).parent_path());
}

void NoEncoderScan()
{
    for (const char* name : {CDonneesPhotoScanCodeur::FICHIER_TOPS, CDonneesPhotoScanCodeur::FICHIER_RGB,
                             CDonneesPhotoScanCodeur::FICHIER_IR, CDonneesPhotoScanCodeur::FICHIER_INFOS})
        fs::remove(CheminDiagnostic(name));
}

// The slide carrier's encoder file: a ramp with a gentle wave, well within the slide's limits.
void SlideFile()
{
    platform::ProfilePairs keys;
    for (int i = 0; i < 500; ++i)
    {
        char key[16];
        std::snprintf(key, sizeof key, "CODEUR_%03d", i);
        keys.emplace_back(key, std::to_string(i + 0.5 * std::sin(2 * std::numbers::pi * i / 500.0)));
    }
    ASSERT_TRUE(platform::profile_write_keys(CheminDonneesDriver("CodMountedSlide.ini"), "CODEUR", keys));
}

struct EncoderCase
{
    const char* name;
    int test;
    bool scanned;       // the scan left its files
    bool slideFile;     // the slide carrier's encoder file is there
    int run;            // the slide's run counter before this run
    const char* result; // the start of the result text
    bool accepted;
    int runAfter;
};

class PositionsEncoderTest : public ::testing::TestWithParam<EncoderCase>
{
};

TEST_P(PositionsEncoderTest, TheCalibrationAndTheEncoderFileGiveTheVerdict)
{
    const EncoderCase& c = GetParam();
    PositionsBench b;
    b.Carrier(0);
    c.scanned ? EncoderScan() : NoEncoderScan();
    fs::remove(CheminDonneesDriver("CodMountedSlide.ini"));
    CDiagnostic& test = b.Running(c.test);
    if (c.slideFile)
    {
        SlideFile();
        // The earlier runs filled their slots.
        for (int slot = 0; slot < c.run; ++slot)
            ASSERT_TRUE(test.SauveCalibrationDiapo(slot));
    }
    test.Affecte_EtapeAcquisition(c.run);

    EXPECT_EQ(b.Evaluate(test), 0);

    EXPECT_EQ(test.Donne_Resultat().rfind(c.result, 0), 0u) << test.Donne_Resultat();
    EXPECT_EQ(test.IsAccepted(), c.accepted);
    EXPECT_EQ(test.IsRejected(), !c.accepted);
    EXPECT_EQ(test.Donne_EtapeAcquisition(), c.runAfter);
}

const std::string kCalibrated = CCalCodeurE3::Donne_TexteErreur(0);
const std::string kNoTops = CCalCodeurE3::Donne_TexteErreur(CCalCodeurE3::CAL_PAS_DE_FICHIER_TOPS);

INSTANTIATE_TEST_SUITE_P(
    Runs, PositionsEncoderTest,
    ::testing::Values(
        // The made-up film's even perforations and steady lag calibrate to a straight table.
        EncoderCase{"Calibrated", kEncoder135, true, false, 0, kCalibrated.c_str(), true, 0},
        EncoderCase{"NoScanFiles", kEncoder135, false, false, 0, kNoTops.c_str(), false, 0},
        // The slide runs stop at the first failing one, its slot left empty.
        EncoderCase{"SlideRunFails", kEncoderSlide, false, true, 3, kNoTops.c_str(), false, 3},
        EncoderCase{"SlideSlotRefused", kEncoderSlide, true, false, 0, "Value CODEUR_000 of ", false, 0},
        // The tenth run merges the slots into the slide's file, which is then checked.
        EncoderCase{"SlideTenthRunMerges", kEncoderSlide, true, true, 9, kCalibrated.c_str(), true, 10}),
    [](const ::testing::TestParamInfo<EncoderCase>& info) { return info.param.name; });

} // namespace positionsencoder
