#include "defectpainter/DamagePlan.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cstdlib>

namespace defectpainter
{

namespace
{

// Every pixel is at least gap pixels away from painted damage.
bool keepsClear(const PaintedFrame& frame, const std::vector<PixelPosition>& pixels, int gap)
{
    for (const PixelPosition& p : pixels)
        for (int y = std::max(p.y - gap, 0); y <= std::min(p.y + gap, frame.height() - 1); ++y)
            for (int x = std::max(p.x - gap, 0); x <= std::min(p.x + gap, frame.width() - 1); ++x)
                if (frame.isDefect(x, y))
                    return false;
    return true;
}

struct Bounds
{
    int left;
    int top;
    int right; // inclusive
    int bottom;
};

// Colour positions whose damage and its infrared copy both stay margin away from the edges.
Bounds placeable(const PaintedFrame& frame, int margin)
{
    return {margin + std::max(0, -frame.shiftX()), margin + std::max(0, -frame.shiftY()),
            frame.width() - 1 - margin - std::max(0, frame.shiftX()),
            frame.height() - 1 - margin - std::max(0, frame.shiftY())};
}

bool inside(const Bounds& b, const std::vector<PixelPosition>& pixels)
{
    return std::all_of(pixels.begin(), pixels.end(),
                       [&](const PixelPosition& p)
                       { return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom; });
}

constexpr int kTriesPerDefect = 200;

} // namespace

int paintDamage(PaintedFrame& frame, const DamagePlan& plan)
{
    // The painted fixtures of a seed are made with this sequence.
    platform::XorShift64Random random(plan.seed, 1);
    const Bounds bounds = placeable(frame, plan.margin);
    if (bounds.right < bounds.left || bounds.bottom < bounds.top)
        return 0;
    int painted = 0;
    for (int i = 0; i < plan.scratchCount; ++i)
    {
        const bool horizontal = i % 2 == 0;
        for (int attempt = 0; attempt < kTriesPerDefect; ++attempt)
        {
            const int span = horizontal ? bounds.right - bounds.left : bounds.bottom - bounds.top;
            const int length = std::min(random.between(plan.scratchLengthMin, plan.scratchLengthMax), span);
            const int x0 = random.between(bounds.left, horizontal ? bounds.right - length : bounds.right);
            const int y0 = random.between(bounds.top, horizontal ? bounds.bottom : bounds.bottom - length);
            const int x1 = horizontal ? x0 + length : x0;
            const int y1 = horizontal ? y0 : y0 + length;
            const auto pixels = linePixels(x0, y0, x1, y1, plan.scratchThickness);
            if (inside(bounds, pixels) && keepsClear(frame, pixels, plan.gap) &&
                frame.paintDefect(DefectKind::Scratch, pixels))
            {
                ++painted;
                break;
            }
        }
    }
    for (int i = 0; i < plan.dustCount; ++i)
        for (int attempt = 0; attempt < kTriesPerDefect; ++attempt)
        {
            const int radius = random.between(plan.dustRadiusMin, plan.dustRadiusMax);
            // The centre's row is drawn before its column, in statements of their own: the order of a
            // call's arguments is the compiler's choice, and a seed must paint one frame everywhere.
            const int centreY = random.between(bounds.top, bounds.bottom);
            const int centreX = random.between(bounds.left, bounds.right);
            const auto pixels = discPixels(centreX, centreY, radius);
            if (inside(bounds, pixels) && keepsClear(frame, pixels, plan.gap) &&
                frame.paintDefect(DefectKind::Dust, pixels))
            {
                ++painted;
                break;
            }
        }
    return painted;
}

} // namespace defectpainter
