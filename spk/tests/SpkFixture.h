#pragma once
// Painted frames for spk's steps, settings folders written by the test, and
// the driver's sequence of calls (linked in from the objects).

#include "defectpainter/DamagePlan.h"

#include "spk/SpkInterface.h"

#include <string>

namespace spktest
{

struct SpkRecipe
{
    int width = 360;
    int height = 240;
    int shiftX = 0;
    int shiftY = 0;
    int dust = 20;
    int scratches = 2;
    bool padded = true;
    uint32_t seed = 1;
};

defectpainter::PaintedFrame paintFrame(const SpkRecipe& recipe);

struct SpkRun
{
    std::string folder = "/nonexistent-folder/";
    int mediaType = 0;
    int aging = 1;
    int resolution = 1;
    ALGImage* result = nullptr;
};

// Create, settings, find and remove, count, destroy; the code of find and remove.
int32_t runSpk(defectpainter::PaintedFrame& frame, const SpkRun& run, int32_t* count = nullptr);

} // namespace spktest
