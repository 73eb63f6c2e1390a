#pragma once
// Element-wise arithmetic over count samples. "Rounded" is round half up;
// results beyond the 16-bit range saturate.

#include "Planes.h"

namespace dre
{

struct ClipRange
{
    int low;
    int high;
};

enum class PlaneOp
{
    Sum,
    Difference,
    Product,
    Quotient, // a zero divisor gives a quotient of 0
};

// scale * (a op b) + offset, rounded when scale != 1, clipped when clip is given.
void planeCombine(const Sample* a, const Sample* b, Sample* out, std::size_t count, PlaneOp op, double scale,
                  int offset, const ClipRange* clip = nullptr);
// abs(a - b) + offset, clipped.
void planeAbsDifference(const Sample* a, const Sample* b, Sample* out, std::size_t count, int offset,
                        ClipRange clip);
// round(wa * a + wb * b), clipped; a null input or zero weight leaves the other term alone.
void planeLinear(const Sample* a, double wa, const Sample* b, double wb, Sample* out, std::size_t count,
                 ClipRange clip);
// Zero samples give offset, others scale * v + offset rounded (clipped when given).
void planeScale(const Sample* in, Sample* out, std::size_t count, double scale, int offset,
                const ClipRange* clip = nullptr);
// (v - base) * scale rounded.
void planeShiftToBase(const Sample* in, Sample* out, std::size_t count, int base, double scale);
// Linear map of [a, b] onto [c, d], rounded; equal spans shift, an empty
// source span gives c.
void planeRemap(const Sample* in, Sample* out, std::size_t count, int a, int b, int c, int d);
// (v + shift - low) mod (high - low) + low.
void planeModuloShift(const Sample* in, Sample* out, std::size_t count, int shift, int low, int high);
void planeClip(const Sample* in, Sample* out, std::size_t count, int low, int high);
// Element-wise minimum of two plane sets.
void planeSetMinimum(const Sample* a, const Sample* b, Sample* out, int width, int height);

} // namespace dre
