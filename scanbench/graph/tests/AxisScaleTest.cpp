/*
 * Checks how an axis maps values to pixels and back, how it picks round tick steps, and two
 * helpers that widen flat ranges and cut pixels to integers. A table drives the tick tests: each
 * row builds a scale over pixels 0 to 500, asks for ticks and compares exponent, step, values and
 * pixels. The other tests call the scale or a helper directly with small numbers, including
 * reversed, flat and non-finite input.
 */
#include "graph/AxisScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The small steps come from float constants, and 0.1f widened to double is off by about 1.5e-9.
// EXPECT_DOUBLE_EQ allows only 4 ULPs, so a plain 0.1 would not match.
constexpr double F01 = static_cast<double>(0.1f);
constexpr double F02 = static_cast<double>(0.2f);

struct TickCase
{
    const char* name;
    double value0;
    double value1;
    int count;
    int exponent;
    // Counted in units of 10^exponent: exponent 3 with step 2 puts ticks 2000 apart.
    double step;
    std::vector<double> values;
};

class AxisTicksTest : public testing::TestWithParam<TickCase>
{
};

TEST_P(AxisTicksTest, ChoosesRoundTicks)
{
    const TickCase& c = GetParam();
    const CAxisScale scale(0, 500, c.value0, c.value1);
    const AxisTicks ticks = scale.GetTicks(c.count);
    EXPECT_EQ(ticks.exponent, c.exponent);
    EXPECT_DOUBLE_EQ(ticks.step, c.step);
    ASSERT_EQ(ticks.values.size(), c.values.size());
    ASSERT_EQ(ticks.pixels.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i)
    {
        // Looser than the check on the step, because the error of a float step adds up from tick
        // to tick.
        EXPECT_NEAR(ticks.values[i], c.values[i], 1e-6 * std::max(1.0, std::fabs(c.values[i]))) << i;
        EXPECT_NEAR(ticks.pixels[i], scale.ValueToPixel(ticks.values[i]), 1e-9) << i;
        EXPECT_TRUE(std::isfinite(ticks.pixels[i]));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, AxisTicksTest,
    testing::Values(
        TickCase{"Symmetric", -5, 5, 6, 0, 2, {-4, -2, 0, 2, 4}},
        TickCase{"BelowOne", 0.3, 0.75, 4, -1, 2, {0.4, 0.6}},
        TickCase{"NarrowRangeRescaledTwice", 2.00, 2.01, 5, -2, F02, {2.0, 2.002, 2.004, 2.006, 2.008}},
        // 0.2f added five times passes 1 in rescaled units: no tick at 10.
        TickCase{"ZeroToTen", 0, 10, 5, 1, F02, {0, 2, 4, 6, 8}},
        TickCase{"ReversedWalksDown", 5, -5, 6, 0, 2, {4, 2, 0, -2, -4}},
        TickCase{"ReversedStartsNearValue0", 10, 0, 5, 1, F02, {8, 6, 4, 2, 0}},
        TickCase{"ShorterThanOneStep", 0, 3, 1, 0, 5, {}},
        TickCase{"Thousands", 1000, 4500, 3, 3, 2, {2000, 4000}}),
    [](const testing::TestParamInfo<TickCase>& info) { return info.param.name; });

TEST(AxisScaleTest, EqualValuesGiveCountTicksAtAFinitePixel)
{
    const CAxisScale scale(0, 100, 3, 3);
    const AxisTicks ticks = scale.GetTicks(4);
    EXPECT_EQ(ticks.step, 0);
    ASSERT_EQ(ticks.Count(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(ticks.values[i], 3);
        EXPECT_EQ(ticks.pixels[i], 0);
    }
}

TEST(AxisScaleTest, MapsBothWaysIncludingReversedAndFlatAxes)
{
    const CAxisScale x(10, 110, 0, 50);
    EXPECT_DOUBLE_EQ(x.ValueToPixel(25), 60);
    EXPECT_DOUBLE_EQ(x.PixelToValue(30), 10);

    // A Y axis: pixel0 is the bottom edge.
    const CAxisScale y(200, 0, -1, 1);
    EXPECT_DOUBLE_EQ(y.ValueToPixel(1), 0);
    EXPECT_DOUBLE_EQ(y.PixelToValue(100), 0);
    EXPECT_TRUE(y.Contains(0));
    EXPECT_TRUE(y.Contains(200));
    EXPECT_FALSE(y.Contains(201));

    // With no pixel span, a value maps to the one pixel there is and a pixel maps back to value0.
    const CAxisScale flatPixels(5, 5, 0, 10);
    EXPECT_EQ(flatPixels.ValueToPixel(7), 5);
    EXPECT_EQ(flatPixels.PixelToValue(7), 0);

    const CAxisScale flatValues(0, 100, 4, 4);
    EXPECT_EQ(flatValues.PixelToValue(50), 4);
    EXPECT_TRUE(std::isfinite(flatValues.ValueToPixel(9)));
}

TEST(AxisScaleTest, DecimalExponentAndNiceStep)
{
    const std::vector<std::pair<double, int>> exponents = {{0, 0},    {1, 0},     {999, 2}, {-250, 2},
                                                           {0.5, -1}, {0.05, -2}, {12, 1},  {-0.3, -1}};
    for (auto [x, e] : exponents)
        EXPECT_EQ(CAxisScale::DecimalExponent(x), e) << x;

    // The expected step is |b - a| / count rounded up to 1, 2 or 5 times a power of ten: 700 / 2 =
    // 350 gives 500. A count of 0 gives 0.1f.
    const std::vector<std::tuple<int, double, double, double>> steps = {
        {0, 0, 100, F01}, {10, 0, 1, F01}, {10, 0, 1.5, F02}, {4, 0, 1.5, 0.5},
        {1, 0, 1, 1},     {3, 10, 1, 5},   {1, 0, 11, 20},    {2, 0, 700, 500}};
    for (auto [count, a, b, step] : steps)
        EXPECT_DOUBLE_EQ(CAxisScale::NiceStep(count, a, b), step) << count << " " << a << " " << b;
}

TEST(AxisScaleTest, DegenerateRangesAreWidened)
{
    // Equal ends move apart by a tenth of their magnitude, so -20 gives -22 and -18, still in
    // rising order; 0 moves by 1 instead. Unequal ends stay as they are, even when reversed.
    const std::vector<std::tuple<double, double, double, double>> cases = {
        {0, 0, -1, 1}, {5, 5, 4.5, 5.5}, {-20, -20, -22, -18}, {1, 2, 1, 2}, {3, -3, 3, -3}};
    for (auto [low, high, wantLow, wantHigh] : cases)
    {
        double l = low;
        double h = high;
        WidenDegenerateRange(l, h);
        EXPECT_DOUBLE_EQ(l, wantLow);
        EXPECT_DOUBLE_EQ(h, wantHigh);
    }
}

TEST(AxisScaleTest, PixelsTruncateTowardsZeroWithinLimits)
{
    EXPECT_EQ(TruncatePixel(3.9), 3);
    EXPECT_EQ(TruncatePixel(-3.9), -3);
    // Converting NaN or an out-of-range double straight to an integer is undefined in C++, so
    // these inputs need results of their own.
    EXPECT_EQ(TruncatePixel(NAN), 0);
    EXPECT_GT(TruncatePixel(1e300), 1000000000LL);
    EXPECT_LT(TruncatePixel(-INFINITY), -1000000000LL);
}

} // namespace
