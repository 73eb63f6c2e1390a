/*
 * Applies simple formulas sample by sample, mostly computing in double or int and narrowing at the
 * end. The usual path is compute, round, clip to the caller's range if there is one, then saturate
 * to the sample type. Each output sample depends on the input samples at the same index alone, so
 * out may be the same array as an input. Clip ranges need low <= high, as std::clamp requires.
 */
#include "PlaneArithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace dre
{
namespace
{

// The cast drops any fraction, so callers round first where it matters.
Sample saturate(double v)
{
    return static_cast<Sample>(std::clamp(v, -32768.0, 32767.0));
}

// Halves go up for either sign: 2.5 gives 3 and -2.5 gives -2.
double rounded(double v)
{
    return std::floor(v + 0.5);
}

double clipped(double v, const ClipRange* clip)
{
    return clip ? std::clamp(v, static_cast<double>(clip->low), static_cast<double>(clip->high)) : v;
}

double apply(PlaneOp op, double a, double b)
{
    switch (op)
    {
    case PlaneOp::Sum:
        return a + b;
    case PlaneOp::Difference:
        return a - b;
    case PlaneOp::Product:
        return a * b;
    default:
        return b != 0 ? a / b : 0.0;
    }
}

} // namespace

void planeCombine(const Sample* a, const Sample* b, Sample* out, std::size_t count, PlaneOp op, double scale,
                  int offset, const ClipRange* clip)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        double v = scale * apply(op, a[i], b[i]) + offset;
        // Sums, differences and products of samples at scale 1 are whole numbers already. A
        // quotient may not be: 7 / 2 gives 3.5 and becomes 4.
        if (scale != 1.0 || op == PlaneOp::Quotient)
            v = rounded(v);
        out[i] = saturate(clipped(v, clip));
    }
}

void planeAbsDifference(const Sample* a, const Sample* b, Sample* out, std::size_t count, int offset,
                        ClipRange clip)
{
    // This narrows without saturating, so the clip bounds themselves have to fit a sample.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<Sample>(std::clamp(std::abs(a[i] - b[i]) + offset, clip.low, clip.high));
}

void planeLinear(const Sample* a, double wa, const Sample* b, double wb, Sample* out, std::size_t count,
                 ClipRange clip)
{
    const bool useA = a && wa != 0.0;
    const bool useB = b && wb != 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double v = (useA ? wa * a[i] : 0.0) + (useB ? wb * b[i] : 0.0);
        out[i] = saturate(clipped(rounded(v), &clip));
    }
}

void planeScale(const Sample* in, Sample* out, std::size_t count, double scale, int offset,
                const ClipRange* clip)
{
    // Zero samples bypass the clip: with offset 10 and a clip low of 20 they give 10, while the
    // others give at least 20.
    for (std::size_t i = 0; i < count; ++i)
        out[i] = in[i] == 0 ? saturate(offset) : saturate(clipped(rounded(scale * in[i] + offset), clip));
}

void planeShiftToBase(const Sample* in, Sample* out, std::size_t count, int base, double scale)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = saturate(rounded((in[i] - base) * scale));
}

void planeRemap(const Sample* in, Sample* out, std::size_t count, int a, int b, int c, int d)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // Tested first, as it would otherwise divide by zero.
        if (b == a)
            out[i] = saturate(c);
        else if (b - a == d - c)
            out[i] = saturate(in[i] + (c - a));
        else
            out[i] = saturate(rounded(c + static_cast<double>(in[i] - a) * (d - c) / (b - a)));
    }
}

void planeModuloShift(const Sample* in, Sample* out, std::size_t count, int shift, int low, int high)
{
    const int span = high - low;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (span <= 0)
        {
            out[i] = static_cast<Sample>(low);
            continue;
        }
        // The remainder takes the sign of the dividend, hence the correction below. In [0, 360),
        // 350 shifted by 20 gives 10, and 10 shifted by -30 gives -20, then 340. The result never
        // equals high.
        int v = (in[i] + shift - low) % span;
        if (v < 0)
            v += span;
        out[i] = static_cast<Sample>(v + low);
    }
}

void planeClip(const Sample* in, Sample* out, std::size_t count, int low, int high)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<Sample>(std::clamp<int>(in[i], low, high));
}

void planeSetMinimum(const Sample* a, const Sample* b, Sample* out, int width, int height)
{
    // The three planes lie one after another, so one loop covers the set.
    const std::size_t n = 3 * planeSamples(width, height);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::min(a[i], b[i]);
}

} // namespace dre
