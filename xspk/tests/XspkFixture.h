#pragma once
// Painted frames run through xspk's steps and its SPK_* calls (linked in from
// the objects), with the debug images it hands out.

#include "defectpainter/DamagePlan.h"

#include "spk/SpkInterface.h"

#include <string>
#include <vector>

namespace xspktest
{

struct FrameRecipe
{
    int width = 360;
    int height = 240;
    int shiftX = 0;
    int shiftY = 0;
    int dust = 30;
    int scratches = 2;
    bool padded = true;
    int largestDustRadius = 4;
    uint32_t seed = 1;
};

defectpainter::PaintedFrame paintFrame(const FrameRecipe& recipe);

// One debug image as the sink received it, its bytes copied.
struct DebugImage
{
    std::string name;
    ALGImage descriptor;
    std::vector<uint8_t> bytes;
    // Mask value at image position (x, y) (rows stored bottom-up).
    uint8_t at(int x, int y) const
    {
        return bytes[size_t(descriptor.nHeight - 1 - uint32_t(y)) * descriptor.nBytesPerRow + size_t(x)];
    }
};

// Collects what the debug image slot receives while it lives.
class DebugImageCapture
{
  public:
    DebugImageCapture();
    ~DebugImageCapture();
    DebugImageCapture(const DebugImageCapture&) = delete;
    DebugImageCapture& operator=(const DebugImageCapture&) = delete;
    const std::vector<DebugImage>& images() const;
    const DebugImage* find(const std::string& name) const;
};

struct RunSettings
{
    int filmCarrierType = 4;
    int resolution = 1;
    int mediaType = 0;
};

// The driver's sequence of calls on frame; the result of SPK_find_and_remove_defects.
int32_t runXspk(defectpainter::PaintedFrame& frame, const RunSettings& settings = {});

} // namespace xspktest
