// The engine settings wrapper: second-pass rules, refused values, failed cycles.
#include "MerixDr.h"
#include "SecondPass.h"
#include "SpkFixture.h"

#include "algtest/LogCapture.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

namespace spktest
{
namespace
{

using spk::CMerixDr;

// The rule functions run while the table of cases is built, so the test body only compares two
// numbers.
struct RuleCase
{
    const char* name;
    int result;
    int expected;
};

class SecondPassRuleTest : public testing::TestWithParam<RuleCase>
{
};

TEST_P(SecondPassRuleTest, KeepsSizesOddAndBounded)
{
    EXPECT_EQ(GetParam().result, GetParam().expected);
}

// The sums behind the cases: 47 + 5 = 52 is cut to 51; 43 + 5 = 48 is made odd, 49; 7 + 4 = 11 is
// cut to 9; 3 + 4 = 7 stays. Half way from 11 is 11 + 40 / 2 = 31, and from 3 it is 3 + 6 / 2 = 6,
// made odd, 7.
INSTANTIATE_TEST_SUITE_P(
    Rules, SecondPassRuleTest,
    testing::Values(RuleCase{"FilterFortySevenToFiftyOne", spk::steppedFilterSize(47, 5), 51},
                    RuleCase{"FilterFortyThreeToFortyNine", spk::steppedFilterSize(43, 5), 49},
                    RuleCase{"DilationSevenToNine", spk::steppedDilation(7, 4), 9},
                    RuleCase{"DilationThreeToSeven", spk::steppedDilation(3, 4), 7},
                    RuleCase{"OldFilterElevenToThirtyOne", spk::halfwayFilterSize(11), 31},
                    RuleCase{"OldDilationThreeToSeven", spk::halfwayDilation(3), 7}),
    [](const auto& info) { return info.param.name; });

TEST(SecondPassRuleTest, DeviationStepsDownToHalf)
{
    EXPECT_FLOAT_EQ(spk::steppedDeviation(4.0f, 1.5f), 2.5f);
    // 1.0 - 1.5 would be negative, so the floor of 0.5 takes over.
    EXPECT_FLOAT_EQ(spk::steppedDeviation(1.0f, 1.5f), 0.5f);
}

// The wrapper is given a view of the frame's planes, not a copy, so frame is declared first and
// thus destroyed after merix.
struct Wrapper
{
    defectpainter::PaintedFrame frame{120, 90};
    std::unique_ptr<CMerixDr> merix;

    explicit Wrapper(const std::string& folder = "/nonexistent-folder/")
        : merix(std::make_unique<CMerixDr>("_MR_USED", folder))
    {
        merix->SetImage(spk::colourPlanes(frame.damagedPlanes().data(), 120, 90));
        merix->SetRegion(30, 40, 40, 60);
    }
    // Configure ends once the parameters are set, so they can be read from the context without
    // correcting a pixel. The setters' values last between calls, hence all three are set again
    // each time.
    DreDustParams secondPassDust(int kind)
    {
        merix->SetVariant(DRE_DUST);
        merix->SetPresetKind(kind);
        merix->SetPass(2);
        DreContext context{};
        EXPECT_EQ(merix->Configure(context).code, DRE_OK);
        DRE_release(&context);
        return context.dust;
    }
};

// Without a settings file only the light deviation of the preset is lowered.
TEST(MerixDrTest, MissingFileLowersOnlyTheLightDeviation)
{
    Wrapper w;
    const DreDustParams kind1 = w.secondPassDust(1);
    EXPECT_FLOAT_EQ(kind1.lightStdDev, 2.5f);
    EXPECT_FLOAT_EQ(kind1.darkStdDev, 4.0f);
    EXPECT_EQ(kind1.filterSize, 11);
    EXPECT_EQ(kind1.dilationFactor, 3);
    // A result at the floor of 0.5 means that 1.5 was taken from a preset of 2.0 or less.
    EXPECT_FLOAT_EQ(w.secondPassDust(3).lightStdDev, 0.5f);
}

TEST(MerixDrTest, NewRuleStepsTheFilterSizeOfThePreset)
{
    testsupport::TempFolder folder("mxr");
    folder.write("MXR_MR_USED.cst", "[GENERAL]\nMODIFY_FILTERSIZE=1\nMODIFY_STDDEV=false\n");
    Wrapper w(folder.path().string() + "/");
    const DreDustParams wide = w.secondPassDust(2);
    // The file gives no step, so the default of 5 applies, and the result stops at the largest
    // size, 51.
    EXPECT_EQ(wide.filterSize, 51);
    EXPECT_FLOAT_EQ(wide.lightStdDev, 4.0f);
}

TEST(MerixDrTest, OldRuleGoesHalfWayToTheLargestFilter)
{
    testsupport::TempFolder folder("mxr");
    folder.write("MXR_MR_USED.cst", "[GENERAL]\nAPPLY_NEW_AGGRESSIVITY=false\n");
    Wrapper w(folder.path().string() + "/");
    // The old rule goes from 11 to 11 + (51 - 11) / 2 = 31, although MODIFY_FILTERSIZE is off by
    // default; that switch belongs to the new rule.
    EXPECT_EQ(w.secondPassDust(1).filterSize, 31);
}

TEST(MerixDrTest, RefusedAngleAndRegionKeepThePreviousValues)
{
    Wrapper w;
    ASSERT_EQ(w.merix->SetScratchAngle(90), 0);
    EXPECT_EQ(w.merix->SetScratchAngle(30), -1);
    EXPECT_EQ(w.merix->scratchAngle(), 90.0);
    // One row (10 to 11) and, below, one column (5 to 6) are too thin and are refused; top and
    // right then still hold the 30 and 60 set by Wrapper.
    EXPECT_EQ(w.merix->SetRegion(10, 11, 0, 50), -5);
    EXPECT_EQ(w.merix->SetRegion(10, 50, 5, 6), -5);
    EXPECT_EQ(w.merix->top(), 30);
    EXPECT_EQ(w.merix->right(), 60);
    spk::CPlaneImage grey = spk::bytePlane(w.frame.infraredRows().data(), 120, 90, 120);
    EXPECT_EQ(w.merix->SetImage(grey), -5);
}

TEST(MerixDrTest, RegionOutsideTheImageEndsTheCycleUntouchedAndLogged)
{
    Wrapper w;
    // The speck lies inside the region set below, so a cycle that ran in spite of the bad bounds
    // would have something to repair.
    w.frame.paintRect(defectpainter::DefectKind::Dust, 100, 60, 4, 4);
    const std::vector<uint16_t> before = w.frame.damagedPlanes();
    algtest::LogCapture log([](void* sink) { alg::setCallback(SPK_CALLBACK_LOG, sink); });
    // SetRegion accepts a right edge of 130 on an image 120 wide; the bounds are refused later, by
    // the engine's own region step within the cycle.
    ASSERT_EQ(w.merix->SetRegion(55, 70, 95, 130), 0);
    const spk::EngineCycle cycle = w.merix->Correct();
    EXPECT_EQ(cycle.code, DRE_ERR_ARGUMENT);
    EXPECT_STREQ(cycle.step, "DRE_set_region");
    EXPECT_EQ(w.frame.damagedPlanes(), before);
    EXPECT_TRUE(
        log.contains("CMerixDr::Correct() DRE_set_region failed (-1) top=55 bottom=70 left=95 right=130", 0));
}

} // namespace
} // namespace spktest
