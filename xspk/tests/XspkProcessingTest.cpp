// xspk's SPK_find_and_remove_defects on painted frames, from the flat calls.
#include "XspkFixture.h"

#include "algtest/LogCapture.h"
#include "platform/virtual_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace xspktest
{
namespace
{

using defectpainter::PaintedFrame;

// The painted damage lifts every sample by 1500; a repair comes within a tenth of
// the 12-bit range of the clean frame everywhere and within 1% on average.
constexpr int kLargestRepairError = 410;
// For a 12-bit top value of 4095, a tenth is 409.5 and one percent is 40.95, rounded up to 410 and
// 41. A defect left at its full lift of 1500 breaks the first limit.
constexpr double kMeanRepairError = 41.0;

// LogCapture is given this function and not the slot itself, so the choice of the log slot stays
// here.
void installLogSink(void* sink)
{
    alg::setCallback(SPK_CALLBACK_LOG, sink);
}

struct RepairErrors
{
    int largest = 0;
    double mean = 0;
};

// Compares the frame with its clean original, over defect pixels only and in all three planes.
// Counting the intact pixels too would pull the mean towards zero and hide a poor repair. Without
// defects both errors are 0, and the division is skipped.
RepairErrors repairErrors(const PaintedFrame& frame)
{
    RepairErrors errors;
    long sum = 0, count = 0;
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.isDefect(x, y))
                {
                    const int e = std::abs(frame.damaged(plane, x, y) - frame.clean(plane, x, y));
                    errors.largest = std::max(errors.largest, e);
                    sum += e;
                    ++count;
                }
    errors.mean = count ? double(sum) / double(count) : 0.0;
    return errors;
}

// Position of a sample in damagedPlanes(), where the planes follow one another without row
// padding. In a 360 x 240 frame, plane 1 at (5, 2) is (240 + 2) * 360 + 5 = 87125.
size_t sampleIndex(const PaintedFrame& frame, int plane, int x, int y)
{
    return (size_t(plane) * size_t(frame.height()) + size_t(y)) * size_t(frame.width()) + size_t(x);
}

TEST(XspkProcessingTest, RepairsPaintedDefectsAndTouchesNothingOutsideTheMask)
{
    PaintedFrame frame = paintFrame({.shiftX = 2, .shiftY = -1});
    // The repair overwrites the frame's own planes, so the damaged state has to be copied before
    // the run.
    const std::vector<uint16_t> before = frame.damagedPlanes();
    DebugImageCapture debug;
    ASSERT_EQ(runXspk(frame), SPK_OK);

    const RepairErrors errors = repairErrors(frame);
    EXPECT_LE(errors.largest, kLargestRepairError);
    EXPECT_LE(errors.mean, kMeanRepairError);

    // Exactly two images are expected, the finalised infrared first and the defect mask after it.
    ASSERT_EQ(debug.images().size(), 2u);
    EXPECT_EQ(debug.images()[0].name, "IR_FINALIZED.bmp");
    const DebugImage* mask = debug.find("IR_DEFECTS.bmp");
    ASSERT_NE(mask, nullptr);
    for (const DebugImage& image : debug.images())
    {
        EXPECT_EQ(image.descriptor.dwFlags, 0x9Fu | 0x40u);
        EXPECT_EQ(image.descriptor.nBytesPerRow, uint32_t(frame.infraredBytesPerRow()));
        EXPECT_EQ(image.descriptor.nByteSize, uint32_t(frame.infraredBytesPerRow() * frame.height()));
    }
    // Counted over the whole frame and checked once, so a broken repair gives one number and not a
    // failure for each sample.
    int changedOutside = 0, defectsOutside = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
        {
            // 255 means unmarked. Marked pixels may change freely; an unmarked one has to keep its
            // colours and must not be a painted defect, or the mask has missed damage.
            if (mask->at(x, y) != 255)
                continue;
            defectsOutside += frame.isDefect(x, y);
            for (int plane = 0; plane < 3; ++plane)
                changedOutside += frame.damaged(plane, x, y) != before[sampleIndex(frame, plane, x, y)];
        }
    EXPECT_EQ(changedOutside, 0);
    EXPECT_EQ(defectsOutside, 0);
}

TEST(XspkProcessingTest, PaddedAndUnpaddedInfraredRowsGiveTheSameRepair)
{
    PaintedFrame padded = paintFrame({.width = 357, .shiftX = -3, .shiftY = 2});
    PaintedFrame unpadded = paintFrame({.width = 357, .shiftX = -3, .shiftY = 2, .padded = false});
    // The comparison proves something only if the two row lengths really differ, so this is
    // asserted before the runs.
    ASSERT_NE(padded.infraredBytesPerRow(), unpadded.infraredBytesPerRow());
    ASSERT_EQ(runXspk(padded), SPK_OK);
    ASSERT_EQ(runXspk(unpadded), SPK_OK);
    EXPECT_EQ(padded.damagedPlanes(), unpadded.damagedPlanes());
    EXPECT_LE(repairErrors(padded).largest, kLargestRepairError);
}

TEST(XspkProcessingTest, FrameWithoutDefectsIsUntouched)
{
    PaintedFrame frame = paintFrame({.dust = 0, .scratches = 0});
    const std::vector<uint16_t> before = frame.damagedPlanes();
    DebugImageCapture debug;
    ASSERT_EQ(runXspk(frame), SPK_OK);
    EXPECT_EQ(frame.damagedPlanes(), before);
    const DebugImage* mask = debug.find("IR_DEFECTS.bmp");
    ASSERT_NE(mask, nullptr);
    // Looks at the whole buffer, so padding bytes at the row ends have to be 255 as well.
    EXPECT_TRUE(std::all_of(mask->bytes.begin(), mask->bytes.end(), [](uint8_t v) { return v == 255; }));
}

// A one-row scratch has no marked pixel above any of its marks: the widening drops it.
TEST(XspkProcessingTest, MarksWithoutAMarkAboveAreDropped)
{
    // Built directly and not by paintFrame, so the single line is the only damage in the frame.
    PaintedFrame frame(200, 150);
    ASSERT_TRUE(frame.paintLine(40, 70, 160, 70, 1));
    const std::vector<uint16_t> before = frame.damagedPlanes();
    DebugImageCapture debug;
    ASSERT_EQ(runXspk(frame), SPK_OK);
    const DebugImage* finalised = debug.find("IR_FINALIZED.bmp");
    const DebugImage* mask = debug.find("IR_DEFECTS.bmp");
    ASSERT_TRUE(finalised && mask);
    // (100, 70) lies on the scratch, which runs from x 40 to 160. It is still marked in the
    // finalised image and gone from the mask, so the drop happens between these two images.
    EXPECT_LT(finalised->at(100, 70), 255);
    EXPECT_TRUE(std::all_of(mask->bytes.begin(), mask->bytes.end(), [](uint8_t v) { return v == 255; }));
    EXPECT_EQ(frame.damagedPlanes(), before);
}

// An input at the edge of what the repair can measure. prepare works on the new frame before the
// run. unchanged is a demand in both directions: false means that the colours have to differ
// afterwards.
struct DegenerateCase
{
    const char* name;
    int width;
    int height;
    void (*prepare)(PaintedFrame& frame);
    bool unchanged;
};

// Sets every sample of one plane, painted damage included, so its order relative to paintRect
// matters. In a 120 x 90 frame a plane has 10800 samples, and plane 2 starts at 21600.
void fillPlane(PaintedFrame& frame, int plane, uint16_t value)
{
    const size_t size = size_t(frame.width()) * size_t(frame.height());
    std::fill_n(frame.damagedPlanes().begin() + std::ptrdiff_t(size) * plane, size, value);
}

// The two last cases differ in their order. FlatGrey fills the planes and then paints the speck,
// so the speck stands out from an even ground. EqualReds paints first and fills plane 0
// afterwards, which leaves that plane at 1000 everywhere, the speck's place included.
const DegenerateCase kDegenerateCases[] = {
    {"OnePixel", 1, 1, [](PaintedFrame&) {}, true},
    {"TwoByTwo", 2, 2, [](PaintedFrame&) {}, true},
    // Nine block rows need nine rows at least.
    {"EightRows", 300, 8, [](PaintedFrame& f) { f.paintRect(defectpainter::DefectKind::Dust, 100, 2, 4, 4); },
     true},
    {"FlatGrey", 120, 90,
     [](PaintedFrame& f)
     {
         for (int plane = 0; plane < 3; ++plane)
             fillPlane(f, plane, 2000);
         // Rows are stepped by infraredBytesPerRow but only width bytes are written in each, so
         // padding is left alone.
         for (int y = 0; y < f.height(); ++y)
             for (int x = 0; x < f.width(); ++x)
                 f.infraredRows()[size_t(y) * size_t(f.infraredBytesPerRow()) + size_t(x)] = 200;
         f.paintRect(defectpainter::DefectKind::Dust, 50, 40, 5, 5);
     },
     false},
    {"EqualReds", 120, 90,
     [](PaintedFrame& f)
     {
         f.paintRect(defectpainter::DefectKind::Dust, 50, 40, 5, 5);
         fillPlane(f, 0, 1000);
     },
     false},
};

class DegenerateInputTest : public testing::TestWithParam<DegenerateCase>
{
};

TEST_P(DegenerateInputTest, EndsWithZero)
{
    const DegenerateCase& c = GetParam();
    PaintedFrame frame(c.width, c.height);
    c.prepare(frame);
    // Taken after prepare, so that the comparison shows what the run did and not what the case
    // painted.
    const std::vector<uint16_t> before = frame.damagedPlanes();
    algtest::LogCapture log(&installLogSink);
    EXPECT_EQ(runXspk(frame), SPK_OK);
    EXPECT_EQ(frame.damagedPlanes() == before, c.unchanged);
    // The closing time is logged for the frames that are too small to repair as well.
    EXPECT_TRUE(log.containsPrefix("Temps total: "));
}

INSTANTIATE_TEST_SUITE_P(Inputs, DegenerateInputTest, testing::ValuesIn(kDegenerateCases),
                         [](const auto& info) { return info.param.name; });

// Times come from the platform's tick count: each reading moves the virtual clock by 5 ms.
TEST(XspkProcessingTest, LogsTheCorrectorsStepsAndTheWholeCall)
{
    // Declared before the ScopedClock, so it is destroyed after it and the installed clock never
    // outlives its object.
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    clock.setTickOnRead(std::chrono::milliseconds(5));
    PaintedFrame frame = paintFrame({});
    algtest::LogCapture log(&installLogSink);
    ASSERT_EQ(runXspk(frame), SPK_OK);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].module, "corrector");
    EXPECT_TRUE(log.contains("VerifyIrandPrefill: 5 ms", 0));
    EXPECT_TRUE(log.contains("FastInpainting: 5 ms", 0));
    EXPECT_EQ(log.lines()[2].module, "context");
    // The call takes 25 ms because it reads the clock six times: at its start, before and after
    // each of the two corrector steps, and at its end. That makes five intervals of 5 ms. One more
    // reading anywhere in the call changes this number.
    EXPECT_TRUE(log.contains("Temps total: 25 ms", 1));
}

// The expected frames are repaired one after the other first. The two photos differ in size, shift
// and seed, so any state shared between simultaneous calls would show as a difference; three
// rounds give the threads more chances to overlap.
TEST(XspkProcessingTest, TwoPhotosOnTwoThreadsAtOnceEachGetTheirOwnRepair)
{
    const FrameRecipe first{.shiftX = 3, .shiftY = 1, .seed = 5};
    const FrameRecipe second{.width = 300, .height = 260, .shiftX = -2, .shiftY = 2, .seed = 6};
    PaintedFrame expectedFirst = paintFrame(first);
    PaintedFrame expectedSecond = paintFrame(second);
    ASSERT_EQ(runXspk(expectedFirst), SPK_OK);
    ASSERT_EQ(runXspk(expectedSecond), SPK_OK);

    for (int round = 0; round < 3; ++round)
    {
        PaintedFrame a = paintFrame(first);
        PaintedFrame b = paintFrame(second);
        int32_t codeA = -1, codeB = -1;
        // Each thread writes only its own frame and code, and both are read after the joins, so
        // the test itself needs no lock.
        std::thread threadA([&] { codeA = runXspk(a); });
        std::thread threadB([&] { codeB = runXspk(b); });
        threadA.join();
        threadB.join();
        EXPECT_EQ(codeA, SPK_OK);
        EXPECT_EQ(codeB, SPK_OK);
        EXPECT_EQ(a.damagedPlanes(), expectedFirst.damagedPlanes());
        EXPECT_EQ(b.damagedPlanes(), expectedSecond.damagedPlanes());
    }
}

} // namespace
} // namespace xspktest
