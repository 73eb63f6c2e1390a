// A photo whose passes and repairs are shared among threads is the one-thread photo byte for byte:
// the defects, the transformed infrared plane, the repaired colours and the log lines, which all
// come from the calling thread; with defects across the rows where the passes cut the frame and
// defects close enough together that their repairs overlap.
#include "RemovalOutcome.h"

#include "algframe/AlgLog.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <thread>
#include <vector>

namespace spktest
{
namespace
{

using defectpainter::PaintedFrame;

struct LogLine
{
    std::thread::id thread;
    std::string text;
};

std::vector<LogLine> g_lines;

// The line with its numbers left out: the timings differ from run to run.
int recordLine(const char*, int, int, const char* module, const char* text)
{
    std::string line = std::string(module) + ":";
    for (const char* c = text; *c; ++c)
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            line += *c;
    g_lines.push_back({std::this_thread::get_id(), line});
    return 0;
}

struct Outcome : RemovalOutcome
{
    std::vector<LogLine> log;
};

Outcome remove(const PaintedFrame& frame, spk::Threads threads, const std::string& folder, int lutMethod)
{
    Outcome out;
    g_lines.clear();
    alg::setCallback(SPK_CALLBACK_LOG, reinterpret_cast<void*>(&recordLine));
    static_cast<RemovalOutcome&>(out) = removeFrame(frame, threads, folder, lutMethod);
    alg::setCallback(SPK_CALLBACK_LOG, nullptr);
    out.log = g_lines;
    return out;
}

// Specks across the rows where bands of 4, 7, 8 and 16 meet, some in pairs close enough for their
// repairs to overlap, and a scratch through them all.
void damageAcrossBandEdges(PaintedFrame& frame)
{
    for (const int bands : {4, 7, 8, 16})
        for (int k = 1; k < bands; ++k)
        {
            const int y = frame.height() * k / bands;
            for (int j = 1; j < 5; ++j)
            {
                const int x = frame.width() * j / 5 + 7 * k + bands;
                frame.paintDisc(x, y + (j % 3) - 1, 1 + (j + k) % 3);
                frame.paintRect(defectpainter::DefectKind::Dust, x + 9, y - 2, 3, 5);
            }
        }
    frame.paintLine(frame.width() / 3, 12, frame.width() / 3 + 4, frame.height() - 12, 2);
}

struct ThreadedCase
{
    int width;
    int height;
    int shiftX;
    int shiftY;
    int lutMethod;
    bool failingScratches;
    uint32_t seed;
};

class ThreadedRemovalTest : public testing::TestWithParam<ThreadedCase>
{
};

TEST_P(ThreadedRemovalTest, GivesTheOneThreadPhoto)
{
    const ThreadedCase c = GetParam();
    testsupport::TempFolder folder("spkthreads");
    // A dilation factor the engine refuses makes every scratch cycle fail, each with its log line.
    folder.write("MXR_MR_USED.cst",
                 c.failingScratches ? "[DR_SCRATCH_PARAMS]\nSCRATCH_DILATION_FACTOR=4\n" : "[GENERAL]\n");
    PaintedFrame frame = paintFrame({.width = c.width,
                                     .height = c.height,
                                     .shiftX = c.shiftX,
                                     .shiftY = c.shiftY,
                                     .dust = c.width * c.height / 1500,
                                     .scratches = 3,
                                     .seed = c.seed});
    damageAcrossBandEdges(frame);
    const std::string path = folder.path().string() + "/";
    const Outcome one = remove(frame, spk::Threads::One, path, c.lutMethod);
    const Outcome threaded = remove(frame, spk::Threads::Machine, path, c.lutMethod);
    ASSERT_GT(one.count, 20);
    EXPECT_NE(one.colour, frame.damagedPlanes());
    expectSameRemoval(one, threaded);
    EXPECT_EQ(one.lastPass, threaded.lastPass);
    ASSERT_EQ(one.log.size(), threaded.log.size());
    for (size_t i = 0; i < one.log.size(); ++i)
    {
        EXPECT_EQ(one.log[i].text, threaded.log[i].text) << "line " << i;
        EXPECT_EQ(threaded.log[i].thread, std::this_thread::get_id()) << threaded.log[i].text;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ThreadedRemovalTest,
                         testing::Values(ThreadedCase{360, 240, 2, -1, spk::eCeilByStdDevMulti, false, 1},
                                         ThreadedCase{901, 603, -3, 2, spk::eCeilByStdDevMulti, true, 2},
                                         ThreadedCase{640, 1100, 1, 3, spk::eRemoveRedAndCeilByPercentileSum,
                                                      false, 3},
                                         ThreadedCase{517, 129, 0, 0, spk::eCeilByStdDevMulti, true, 4}),
                         [](const testing::TestParamInfo<ThreadedCase>& info)
                         {
                             const ThreadedCase& c = info.param;
                             return std::to_string(c.width) + "x" + std::to_string(c.height) + "Method" +
                                    std::to_string(c.lutMethod) + (c.failingScratches ? "Failing" : "");
                         });

} // namespace
} // namespace spktest
