#pragma once

#include "platform/win_types.h"

#include <vector>

// The ticks chosen for one axis: values at exponent 10^exponent steps of
// step (in units of 10^exponent), with the pixel of each.
struct AxisTicks
{
    int exponent = 0;
    double step = 0.0;
    std::vector<double> pixels;
    std::vector<double> values;

    int Count() const { return static_cast<int>(values.size()); }
};

// Maps one chart axis between pixels and values and chooses its ticks.
// pixel0 is the left end of an X axis or the bottom end of a Y axis; value1
// may be below value0 (a reversed axis).
class CAxisScale
{
  public:
    CAxisScale(double pixel0, double pixel1, double value0, double value1);

    double ValueToPixel(double value) const;
    double PixelToValue(double pixel) const;
    // The pixel lies between the two ends, ends included.
    BOOL Contains(double pixel) const;

    double GetPixel0() const { return m_Pixel0; }
    double GetPixel1() const { return m_Pixel1; }
    double GetValue0() const { return m_Value0; }
    double GetValue1() const { return m_Value1; }

    // The ticks for about count labels.
    AxisTicks GetTicks(int count) const;

    static int DecimalExponent(double x);
    // The first value of the ladder 0.1, 0.2, 0.5, 1, 2, 5, 10, ... not below |a - b| / count.
    static double NiceStep(int count, double a, double b);

  private:
    double m_Pixel0;
    double m_Pixel1;
    double m_Value0;
    double m_Value1;
    double m_Slope;
};

// An axis whose two ends are equal cannot place anything: open it by a tenth
// of the value each way (by 1 around 0) before a scale is built on it.
void WidenDegenerateRange(double& low, double& high);

// Pixels of a scale as integers: truncated towards zero, held far outside any
// picture so that the conversion is always defined.
long long TruncatePixel(double pixel);
