// spk's SPK_find_and_remove_defects on painted frames, from the flat calls.
#include "SpkFixture.h"

#include "algtest/LogCapture.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace spktest
{
namespace
{

using defectpainter::PaintedFrame;

// The damage lifts every sample by 1500: a repair comes within 200 of the clean
// frame everywhere inside the defects and within 40 on average.
constexpr int kLargestRepairError = 200;
constexpr double kMeanRepairError = 40.0;
// The blend keeps changes on and next to an infrared defect only.
constexpr int kBlendReach = 3;

void installLogSink(void* sink)
{
    alg::setCallback(SPK_CALLBACK_LOG, sink);
}

// Looks through the square of at most 7 by 7 pixels centred on (x, y) and stops at the first
// defect pixel. The reach counts per axis, so a defect pixel 3 across and 3 down still counts as
// near. Clamping keeps the lookups inside the frame: at x = 0 only columns 0 to 3 are visited.
bool nearDamage(const PaintedFrame& frame, int x, int y)
{
    for (int j = std::max(y - kBlendReach, 0); j <= std::min(y + kBlendReach, frame.height() - 1); ++j)
        for (int i = std::max(x - kBlendReach, 0); i <= std::min(x + kBlendReach, frame.width() - 1); ++i)
            if (frame.isDefect(i, j))
                return true;
    return false;
}

TEST(SpkProcessingTest, RepairsPaintedDefectsAndNothingFarFromThem)
{
    // One scratch: a horizontal one, repaired as a scratch.
    PaintedFrame frame = paintFrame({.shiftX = 2, .shiftY = -1, .scratches = 1});
    // Copied before the run, because the repair is written into the frame's own planes.
    const std::vector<uint16_t> before = frame.damagedPlanes();
    std::vector<uint16_t> resultPixels(before.size(), 0);
    // The colour descriptor supplies size and layout; only the pixel pointer is changed, so the
    // result goes to a buffer of its own.
    ALGImage result = frame.colourDescriptor();
    result.pPixels = resultPixels.data();
    // No real count is negative, so a count that was not written fails the comparison below.
    int32_t count = -1;
    ASSERT_EQ(runSpk(frame, {.result = &result}, &count), SPK_OK);
    EXPECT_EQ(count, int(frame.defects().size()));

    long sum = 0, samples = 0, changedFar = 0;
    int largest = 0;
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
            {
                // Three zones: defect pixels are measured against the clean frame, pixels within
                // the blend's reach are left unjudged, and the rest must keep their old value.
                if (frame.isDefect(x, y))
                {
                    const int e = std::abs(frame.damaged(plane, x, y) - frame.clean(plane, x, y));
                    largest = std::max(largest, e);
                    sum += e;
                    ++samples;
                }
                else if (!nearDamage(frame, x, y))
                {
                    // Planes follow one another and rows have no padding here. In a 360 by 240
                    // frame, plane 1, row 2, column 3 is (240 + 2) * 360 + 3 = 87123. A differing
                    // sample adds 1.
                    changedFar +=
                        frame.damaged(plane, x, y) !=
                        before[(size_t(plane) * size_t(frame.height()) + size_t(y)) * size_t(frame.width()) +
                               size_t(x)];
                }
            }
    EXPECT_LE(largest, kLargestRepairError);
    EXPECT_LE(double(sum) / double(samples), kMeanRepairError);
    EXPECT_EQ(changedFar, 0);
    EXPECT_EQ(resultPixels, frame.damagedPlanes());
}

TEST(SpkProcessingTest, FrameWithoutDefectsLeavesColourAndResultUntouched)
{
    PaintedFrame frame = paintFrame({.dust = 0, .scratches = 0});
    const std::vector<uint16_t> before = frame.damagedPlanes();
    // Filled with 7 so that a copy of the frame or a cleared buffer would show: without defects
    // the result is not written at all.
    std::vector<uint16_t> resultPixels(before.size(), 7);
    ALGImage result = frame.colourDescriptor();
    result.pPixels = resultPixels.data();
    int32_t count = -1;
    ASSERT_EQ(runSpk(frame, {.result = &result}, &count), SPK_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(frame.damagedPlanes(), before);
    EXPECT_TRUE(std::all_of(resultPixels.begin(), resultPixels.end(), [](uint16_t v) { return v == 7; }));
}

// A dilation factor the engine refuses makes every scratch cycle fail: the
// scratch keeps its pixels, the log says which step failed where, and the call
// still succeeds.
TEST(SpkProcessingTest, EngineFailuresAreLoggedAndLeaveTheirDefectAlone)
{
    testsupport::TempFolder folder("spkfail");
    folder.write("MXR_MR_USED.cst", "[DR_SCRATCH_PARAMS]\nSCRATCH_DILATION_FACTOR=4\n");
    PaintedFrame frame(300, 200);
    ASSERT_TRUE(frame.paintLine(60, 100, 200, 100, 2));
    const std::vector<uint16_t> before = frame.damagedPlanes();
    algtest::LogCapture log(&installLogSink);
    int32_t count = -1;
    ASSERT_EQ(runSpk(frame, {.folder = folder.path().string() + "/"}, &count), SPK_OK);
    // The count is of defects found, so the one whose repair failed is still in it.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(frame.damagedPlanes(), before);
    EXPECT_TRUE(log.containsPrefix("CMerixDr::Correct() variant parameters failed (-4) top="));
    EXPECT_TRUE(log.contains("RGB_CorrectBlend 0 repaired 1 failed", 0));
}

TEST(SpkProcessingTest, LogsUnderItsTwoModuleTags)
{
    // These two values select the _HR_NEW settings names checked below, where SpkRun's defaults
    // select _MR_USED.
    PaintedFrame frame = paintFrame({});
    algtest::LogCapture log(&installLogSink);
    ASSERT_EQ(runSpk(frame, {.aging = 0, .resolution = 2}), SPK_OK);
    EXPECT_TRUE(log.contains("CMerixDr::ReadSettings() /nonexistent-folder/./MXR_HR_NEW.cst", 0));
    EXPECT_TRUE(log.contains("CImageDefectRemover::ReadSettings() /nonexistent-folder/./IDR_HR_NEW.cst", 0));
    EXPECT_TRUE(log.contains("CImageDefectRemover::ReadSettings() /nonexistent-folder/./IDR.ini", 0));
    for (const algtest::LoggedLine& line : log.lines())
        EXPECT_TRUE(line.module == "IDR" || line.module == "idr") << line.module;
    EXPECT_TRUE(log.containsPrefix("Nb Defects total="));
}

} // namespace
} // namespace spktest
