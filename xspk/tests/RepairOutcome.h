#pragma once

// A painted frame run through the mask builder and the corrector, and what came out of it, for the
// tests that compare two ways of running the same repair.
#include "Corrector.h"
#include "IrDefectMap.h"
#include "XspkFixture.h"

#include <vector>

namespace xspktest
{

struct RepairOutcome
{
    bool built = false;
    std::vector<uint16_t> colour;
    std::vector<uint8_t> infrared;
    std::vector<uint8_t> mask;
    float greyMean = 0;
    float greyStdDev = 0;
    int sweeps = 0;
    int toSettle = 0;
    xspk::Shift global;
    std::vector<xspk::Shift> blocks;
};

// The frame is taken by value: the repair works on its planes. Without a workspace the run has buffers of
// its own.
inline RepairOutcome repairFrame(defectpainter::PaintedFrame frame, spk::Threads threads, int resolution,
                                 xspk::XspkWorkspace* workspace = nullptr)
{
    RepairOutcome out;
    ALGImage rgb = frame.colourDescriptor();
    const ALGImage ir = frame.infraredDescriptor();
    xspk::XspkWorkspace own;
    xspk::MaskPlane mask(frame.width(), frame.height(), frame.infraredBytesPerRow(),
                         workspace ? workspace->mask : own.mask);
    xspk::XspkParams params{0, 4, 1, resolution, 0, 0, 0, 0};
    xspk::RegistrationCache cache;
    xspk::CIrDefectMap builder(4, resolution, cache, threads, workspace);
    out.built = builder.Build(rgb, ir, mask, params, nullptr);
    if (out.built)
    {
        xspk::Corrector corrector(params.greyMean, params.greyStdDev, threads);
        corrector.Correct(xspk::ColourPlanes(rgb), mask);
        out.sweeps = corrector.sweeps();
        out.toSettle = corrector.pixelsToSettle();
        for (int row = 0; row < xspk::BlockGrid::kRows; ++row)
            for (int column = 0; column < builder.grid().columns; ++column)
                out.blocks.push_back(builder.blockShift(column, row));
    }
    out.global = builder.globalShift();
    out.greyMean = params.greyMean;
    out.greyStdDev = params.greyStdDev;
    out.colour = frame.damagedPlanes();
    out.infrared = frame.infraredRows();
    out.mask.assign(mask.data(), mask.data() + mask.byteSize());
    return out;
}

} // namespace xspktest
