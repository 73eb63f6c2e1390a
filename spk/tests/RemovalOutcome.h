#pragma once

// A painted frame run through the defect remover, and what came out of it, for the tests that compare
// two ways of running the same removal.
#include "DefectRemover.h"
#include "SpkFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spktest
{

struct RemovalOutcome
{
    int count = 0;
    std::vector<uint16_t> colour;
    std::vector<uint8_t> infrared;
    std::vector<uint8_t> transformed;
    std::vector<int> defects; // bounds, shifts and runs of each defect, one after the other
    int lastPass = 0;
};

// The frame is taken by value: the removal works on its planes. Without a workspace the remover has
// buffers of its own.
inline RemovalOutcome removeFrame(defectpainter::PaintedFrame frame, spk::Threads threads,
                                  const std::string& folder, int lutMethod,
                                  spk::SpkWorkspace* workspace = nullptr)
{
    RemovalOutcome out;
    {
        spk::CImageDefectRemover remover(
            "_MR_USED", folder,
            spk::colourPlanes(frame.damagedPlanes().data(), frame.width(), frame.height()),
            spk::bytePlane(frame.infraredRows().data(), frame.width(), frame.height(),
                           frame.infraredBytesPerRow()),
            false, threads, workspace);
        remover.settings().lutDefinitionMethod = lutMethod;
        out.count = remover.Run();
        if (out.count > 0)
            remover.RGB_CorrectBlend();
        const spk::CPlaneImage& t = remover.transformedInfrared();
        out.transformed.assign(t.data, t.data + t.totalSize);
        for (const spk::SDefect& d : remover.defects())
        {
            out.defects.insert(out.defects.end(),
                               {d.left, d.top, d.right, d.bottom, d.shiftX, d.shiftY, d.area});
            for (const spk::SDefectRun& r : d.runs)
                out.defects.insert(out.defects.end(), {r.first, r.end, r.row});
        }
        out.lastPass = remover.engine().pass();
    }
    out.colour = frame.damagedPlanes();
    out.infrared = frame.infraredRows();
    return out;
}

// The two runs removed the same defects and left the same planes.
inline void expectSameRemoval(const RemovalOutcome& a, const RemovalOutcome& b)
{
    EXPECT_EQ(a.count, b.count);
    EXPECT_TRUE(a.defects == b.defects);
    EXPECT_TRUE(a.transformed == b.transformed);
    EXPECT_TRUE(a.infrared == b.infrared);
    EXPECT_TRUE(a.colour == b.colour);
}

} // namespace spktest
