// Scratch correction of fix mode 2: each defect pixel takes the mean of the most
// alike pair of valid pixels found across the line, never along it.

#include "BitMap.h"
#include "Frame.h"
#include "Planes.h"
#include "Variants.h"

namespace dre
{
namespace
{

enum Buffer
{
    kTarget = 0,
    kOutput = 1,
    kScaledMap = 2,
};

struct Step
{
    int dx;
    int dy;
};

// Pair k starts next to the pixel on both sides and walks outward; pair k runs
// along the line of direction code k.
constexpr Step kPairSteps[4] = {{-1, 0}, {-1, 1}, {0, -1}, {-1, -1}};

int lineDirection(float angle)
{
    if (angle == 0.0f)
        return 0;
    if (angle == 45.0f)
        return 1;
    if (angle == 90.0f)
        return 2;
    return 3;
}

// The first pixel from (x, y) + step outward that is not in the map; false outside the planes.
bool firstValid(const DreBitMap* map, int x, int y, Step step, int* fx, int* fy)
{
    for (x += step.dx, y += step.dy; mapInside(map, x, y); x += step.dx, y += step.dy)
        if (!mapGet(map, x, y))
        {
            *fx = x;
            *fy = y;
            return true;
        }
    return false;
}

void replaceAcross(const Sample* source, Sample* result, const DreBitMap* map, int w, int h, int direction)
{
    const std::size_t plane = planeSamples(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            if (!mapGet(map, x, y))
                continue;
            long bestCost = -1;
            std::size_t bestA = 0, bestB = 0;
            for (int k = 0; k < 4; ++k)
            {
                if (k == direction)
                    continue;
                const Step out = kPairSteps[k];
                int ax, ay, bx, by;
                if (!firstValid(map, x, y, out, &ax, &ay) ||
                    !firstValid(map, x, y, {-out.dx, -out.dy}, &bx, &by))
                    continue;
                const std::size_t a = static_cast<std::size_t>(ay) * w + ax;
                const std::size_t b = static_cast<std::size_t>(by) * w + bx;
                long cost = 0;
                for (int c = 0; c < 3; ++c)
                {
                    const long d = source[c * plane + a] - source[c * plane + b];
                    cost += d * d;
                }
                if (bestCost < 0 || cost < bestCost)
                {
                    bestCost = cost;
                    bestA = a;
                    bestB = b;
                }
            }
            if (bestCost < 0)
                continue;
            const std::size_t i = static_cast<std::size_t>(y) * w + x;
            for (int c = 0; c < 3; ++c)
                result[c * plane + i] =
                    static_cast<Sample>((source[c * plane + bestA] + source[c * plane + bestB]) / 2);
        }
}

} // namespace

int scratchCorrect(DreContext* context, void* image)
{
    const DreScratchParams& p = context->scratch;
    if (p.fixMode == 1)
        return fillCorrection(context, image, p.fillWidth, p.fillHeight, p.fillPixels);
    DreBufferTable& t = context->correction;
    releaseAllBuffers(t);
    if (!context->defectMap)
        return DRE_ERR_STATE;
    const int w = t.workWidth;
    const int h = t.workHeight;
    DreBitMap* map = nullptr;
    int code = mapInitInBlock(t.buffers[kScaledMap], w, h, &map);
    if (code == DRE_OK)
        code = scaleDefectMap(context, map);
    if (code != DRE_OK)
        return code;
    auto* target = static_cast<Sample*>(t.buffers[kTarget]);
    auto* output = static_cast<Sample*>(t.buffers[kOutput]);
    cutOut(context->target, image, context->targetRegion, 0, target);
    copyPlanes(output, target, w, h);
    replaceAcross(target, output, map, w, h, lineDirection(p.angle));
    writeBack(context->target, image, output, context->targetRegion.x0, context->targetRegion.y0, w, h);
    return DRE_OK;
}

} // namespace dre
