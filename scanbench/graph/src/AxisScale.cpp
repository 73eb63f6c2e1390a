/*
 * Maps pixels to values along a straight axis and places round ticks on it. The slope is fixed at
 * construction, and both conversions and the tick pixels derive from it. GetTicks rescales the two
 * ends by a power of ten, picks a round step, then walks its multiples from the first end to the
 * second.
 */
#include "graph/AxisScale.h"

#include <cmath>
#include <limits>

namespace
{

// The thresholds of the tick rule are single-precision constants widened to double.
constexpr double SMALL_STEP = static_cast<double>(0.1f);
constexpr double MIN_RESCALED_SPAN = static_cast<double>(0.2f);

double PowerOfTen(int exponent)
{
    return std::exp(exponent * std::log(10.0));
}

// Both ends count and may come in either order, since an axis can run downwards.
bool Between(double t, double a, double b)
{
    return a <= b ? (t >= a && t <= b) : (t >= b && t <= a);
}

} // namespace

CAxisScale::CAxisScale(double pixel0, double pixel1, double value0, double value1)
    : m_Pixel0(pixel0), m_Pixel1(pixel1), m_Value0(value0), m_Value1(value1),
      m_Slope(pixel0 == pixel1 ? 0.0 : (value1 - value0) / (pixel1 - pixel0))
{
}

double CAxisScale::ValueToPixel(double value) const
{
    // A flat slope (equal values) would give no finite pixel: everything sits at pixel0.
    if (m_Pixel0 == m_Pixel1 || m_Slope == 0.0)
        return m_Pixel0;
    return m_Pixel0 + (value - m_Value0) / m_Slope;
}

double CAxisScale::PixelToValue(double pixel) const
{
    if (m_Value0 == m_Value1)
        return m_Value0;
    return m_Value0 + (pixel - m_Pixel0) * m_Slope;
}

BOOL CAxisScale::Contains(double pixel) const
{
    return Between(pixel, m_Pixel0, m_Pixel1) ? TRUE : FALSE;
}

// Truncation leaves the leading digit before the point: 250 gives 2 and 0.05 gives -2, which read
// 2.5 and 5 in those units.
int CAxisScale::DecimalExponent(double x)
{
    if (x == 0.0)
        return 0;
    const double magnitude = std::fabs(x);
    if (magnitude >= 1.0)
        return static_cast<int>(std::trunc(std::log(magnitude) / std::log(10.0)));
    return -static_cast<int>(std::trunc(std::fabs(std::log(magnitude)) / std::log(10.0) + 1.0));
}

double CAxisScale::NiceStep(int count, double a, double b)
{
    if (count == 0)
        return SMALL_STEP;
    const double target = std::fabs(a - b) / count;
    // A NaN target would fail every comparison below and the loop would not end.
    if (!std::isfinite(target))
        return SMALL_STEP;
    static constexpr double factors[] = {SMALL_STEP, MIN_RESCALED_SPAN, 0.5, 1.0, 2.0, 5.0};
    double multiplier = 1.0;
    // Finds the smallest step that reaches the target, never below 0.1: a span of 7 for 3 labels
    // asks for 2.33 and gets 5.
    for (;;)
    {
        for (double factor : factors)
        {
            const double value = factor * multiplier;
            if (value >= target)
                return value;
        }
        multiplier *= 10.0;
    }
}

AxisTicks CAxisScale::GetTicks(int count) const
{
    AxisTicks ticks;
    const double big = std::fabs(m_Value1) > std::fabs(m_Value0) ? m_Value1 : m_Value0;
    ticks.exponent = DecimalExponent(big);
    if (m_Value0 == m_Value1)
    {
        for (int i = 0; i < count; ++i)
        {
            ticks.values.push_back(m_Value0);
            ticks.pixels.push_back(ValueToPixel(m_Value0));
        }
        return ticks;
    }
    if (!std::isfinite(m_Value0) || !std::isfinite(m_Value1))
        return ticks;

    double l = PowerOfTen(-ticks.exponent) * m_Value0;
    double m = PowerOfTen(-ticks.exponent) * m_Value1;
    // Ends that lie close together get more digits: 5.00 to 5.05 becomes 50 to 50.5 with exponent
    // -1.
    while (std::fabs(l - m) < MIN_RESCALED_SPAN && l < 100.0 && m < 100.0)
    {
        --ticks.exponent;
        l = PowerOfTen(-ticks.exponent) * m_Value0;
        m = PowerOfTen(-ticks.exponent) * m_Value1;
    }
    ticks.step = NiceStep(count, l, m);

    const double rescaled0 = PowerOfTen(-ticks.exponent) * m_Value0;
    const double rescaled1 = PowerOfTen(-ticks.exponent) * m_Value1;
    if (std::fabs(rescaled0 - rescaled1) < ticks.step)
        return ticks;

    const double k = std::trunc(rescaled0 / ticks.step);
    bool found = false;
    double start = 0.0;
    // Truncation goes towards zero, so the first multiple inside may lie on either side of k. From
    // 1.3 to 9.7 with step 2, k is 0 and the start is 2; from 9.7 down to 1.3 it is 8.
    for (int j = -2; j <= 2; ++j)
    {
        const double candidate = (k + j) * ticks.step;
        if (!Between(candidate, rescaled0, rescaled1))
            continue;
        if (!found || std::fabs(candidate - rescaled0) < std::fabs(start - rescaled0))
            start = candidate;
        found = true;
    }
    if (!found)
        return ticks;

    const double unit = PowerOfTen(ticks.exponent);
    const double direction = m_Value0 < m_Value1 ? ticks.step : -ticks.step;
    for (double t = start; Between(t, rescaled0, rescaled1);)
    {
        const double value = unit * t;
        ticks.values.push_back(value);
        ticks.pixels.push_back(ValueToPixel(value));
        const double next = t + direction;
        // A step lost in rounding would leave t unchanged and repeat the same tick forever.
        if (next == t)
            break;
        t = next;
    }
    return ticks;
}

void WidenDegenerateRange(double& low, double& high)
{
    if (low != high)
        return;
    if (low == 0.0)
    {
        low = -1.0;
        high = 1.0;
        return;
    }
    // The magnitude keeps the ends in order for negative values too: 50 becomes 45 to 55, and -50
    // becomes -55 to -45.
    const double margin = std::fabs(low) / 10.0;
    low -= margin;
    high += margin;
}

long long TruncatePixel(double pixel)
{
    // Casting a double outside the integer's range is undefined, so NaN and far pixels are settled
    // before the cast.
    constexpr double limit = 1e12;
    if (std::isnan(pixel))
        return 0;
    if (pixel > limit)
        return static_cast<long long>(limit);
    if (pixel < -limit)
        return -static_cast<long long>(limit);
    return static_cast<long long>(pixel);
}
