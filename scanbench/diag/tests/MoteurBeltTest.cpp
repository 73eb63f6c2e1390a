#include "BancBench.h"
#include "MoteurBench.h"

#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace moteurbelt
{

using scannersim::SimBelt;
using scannersim::SimCarrier;

constexpr int kBeltTest = 266;
constexpr std::uint32_t kControl = stillimage::kEscapeControl;

// The page keeps the curves and the progress line the test rewrites in place.
class BeltPage : public BancPage
{
  public:
    void ReplaceLastLogLine(const char* line) override
    {
        progress.emplace_back(line);
        if (!log.empty())
            log.back().texte = line;
    }
    std::vector<std::string> progress;
};

// The APS carrier in the simulator with its belt fitted: the band from CCD pixel 1600 to 3800, that is
// acquired pixels 780 to 1879 at the test's middle resolution.
struct BeltBench
{
    explicit BeltBench(double swing)
    {
        b.bench.Manager().SetInterface(&page);
        b.bench.Serial();
        SimBelt belt;
        belt.fitted = true;
        belt.swing = swing;
        b.Sim().SetBelt(belt);
    }
    std::pair<double, double> Range(const char* curve) const
    {
        const BancPage::Courbe* c = page.Curve(curve);
        EXPECT_NE(c, nullptr) << curve;
        if (!c || c->valeurs.empty())
            return {-1, -1};
        const auto [low, high] = std::minmax_element(c->valeurs.begin(), c->valeurs.end());
        return {*low, *high};
    }

    bool Logged(const std::string& line) const
    {
        const std::vector<std::string> lines = page.LogTexts();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    BeltPage page;
    moteurbench::MotorBench b{SimCarrier::Aps};
};

struct BeltCase
{
    const char* name;
    double swing; // CCD pixels
    std::pair<double, double> low, high;
    const char* lowLine;
    const char* highLine;
};

class MoteurBeltTest : public ::testing::TestWithParam<BeltCase>
{
};

TEST_P(MoteurBeltTest, TheBandsEdgesFollowTheBelt)
{
    const BeltCase& c = GetParam();
    BeltBench belt(c.swing);

    CDiagnostic& test = belt.b.Run(kBeltTest);

    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    // The curves say how the belt runs: the verdict adds no text.
    EXPECT_EQ(test.Donne_Resultat(), "");
    EXPECT_EQ(belt.Range("LOW"), c.low);
    EXPECT_EQ(belt.Range("HIGH"), c.high);
    EXPECT_TRUE(belt.Logged(c.lowLine)) << c.lowLine;
    EXPECT_TRUE(belt.Logged(c.highLine)) << c.highLine;
    ASSERT_EQ(belt.page.progress.size(), 250u);
    EXPECT_EQ(belt.page.progress.front().substr(0, 13), "Scanning:001%");
    EXPECT_EQ(belt.page.progress.back().substr(0, 13), "Scanning:100%");
    // The motor start sent the default record with direction 0 and left the motor off; the drive
    // stands at the last stop.
    std::int32_t direction = -1;
    std::memcpy(&direction, belt.b.Sim().State().motorSetpoints.data() + 4, sizeof direction);
    EXPECT_EQ(direction, 0);
    EXPECT_FALSE(belt.b.MotorOn());
    EXPECT_EQ(belt.b.Sim().State().motorTarget, 49800);
}

INSTANTIATE_TEST_SUITE_P(
    Belts, MoteurBeltTest,
    ::testing::Values(
        BeltCase{
            "Straight", 0.0, {779, 779}, {1880, 1880}, "Low  Min/Max:  779/ 779", "high Min/Max: 1880/1880"},
        // 50 acquired pixels to either side, at the quarter turns of the belt.
        BeltCase{"Crooked",
                 100.0,
                 {729, 829},
                 {1830, 1930},
                 "Low  Min/Max:  729/ 829",
                 "high Min/Max: 1830/1930"}),
    [](const ::testing::TestParamInfo<BeltCase>& info) { return info.param.name; });

struct BeltFailure
{
    const char* name;
    std::uint8_t command;
    std::uint32_t skip; // blocks of that command that still go through
    const char* trace;
};

class MoteurBeltFailureTest : public ::testing::TestWithParam<BeltFailure>
{
};

// Every failed command ends the run with the lost scanner, the motor off.
TEST_P(MoteurBeltFailureTest, AFailedCommandEndsTheRun)
{
    const BeltFailure& c = GetParam();
    BeltBench belt(0.0);
    belt.b.Sim().FailCommandAfter(kControl, c.command, c.skip);

    CDiagnostic& test = belt.b.Run(kBeltTest);

    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : USB/SCSI out");
    EXPECT_TRUE(belt.b.bench.r.Traced(c.trace, "#ERR ScanDiag")) << c.trace;
    EXPECT_FALSE(belt.b.MotorOn());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, MoteurBeltFailureTest,
    ::testing::Values(BeltFailure{"LookUpTable", 0x7C, 0, "SRAM_Control_Ecriture_LutLin(1.0) failed !!!"},
                      BeltFailure{"LampOn", 0x23, 0, "FL_Control_Lampe() Failed"},
                      BeltFailure{"Filter", 0x20, 0, "CTL_PositionFiltre() failed !!!"},
                      BeltFailure{"Zero", 0x41, 0, "MT_Control_PositionZero() Failed"},
                      BeltFailure{"AcquisitionHalfway", 0x7A, 100,
                                  "DIAG_AcquisitionBufferRGB('Diag-') failed)"},
                      BeltFailure{"MoveHalfway", 0x40, 100, "MT_Control_Position() Failed"},
                      BeltFailure{"LampOff", 0x23, 1, "FL_Control_Lampe() Failed"}),
    [](const ::testing::TestParamInfo<BeltFailure>& info) { return info.param.name; });

} // namespace moteurbelt
