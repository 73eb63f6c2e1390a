/*
 * Checks the Fourier spectrum of a measurement vector against a directly computed transform and
 * against signals whose spectrum is known in closed form. It also covers the smallest inputs, one
 * value and none, and calls made from two threads at once. The transform uses the leading values
 * up to the largest power of two that fits, has no scale factor, and can hand out its real and
 * imaginary parts through optional pointers.
 */
#include "measure/MeasureVector.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

namespace
{

// The seed fixes the values, so a failure can be repeated with the same input.
CMeasureVector Random(int count, unsigned seed)
{
    platform::SeededRandom generator(seed, 0);
    CMeasureVector v(count);
    for (int i = 0; i < count; ++i)
        v.SetValue(i, generator.uniform(-100.0, 100.0));
    return v;
}

// The definition of the forward transform, with a negative exponent and no division by n. The cost
// grows with the square of n, which is acceptable for the sizes used here, at most 1024.
std::vector<std::complex<double>> NaiveDft(const CMeasureVector& v, int n)
{
    std::vector<std::complex<double>> bins(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i)
            bins[std::size_t(k)] += v.Donne_Valeur(i) * std::polar(1.0, -2.0 * std::numbers::pi * k * i / n);
    return bins;
}

class FftAgainstDftTest : public ::testing::TestWithParam<int>
{
};

TEST_P(FftAgainstDftTest, MatchesTheNaiveTransformOfTheFirstPowerOfTwo)
{
    const int count = GetParam();
    const CMeasureVector v = Random(count, static_cast<unsigned>(count));
    CMeasureVector real, imaginary;
    const CMeasureVector magnitude = v.FftMagnitude(&real, &imaginary);
    int n = 1;
    // Finds the largest power of two not above the count: 3 gives 2, 1000 gives 512 and 1500 gives
    // 1024. The values after it must have no influence.
    while (n * 2 <= count)
        n *= 2;
    ASSERT_EQ(magnitude.Donne_Nombre(), n);
    ASSERT_EQ(real.Donne_Nombre(), n);
    ASSERT_EQ(imaginary.Donne_Nombre(), n);
    const auto expected = NaiveDft(v, n);
    // The tolerance follows the largest bin because rounding errors come from sums over the whole
    // signal; a bin close to zero could not meet a tolerance relative to itself.
    double scale = 0.0;
    for (const auto& bin : expected)
        scale = std::max(scale, std::abs(bin));
    for (int k = 0; k < n; ++k)
    {
        const auto& e = expected[std::size_t(k)];
        EXPECT_NEAR(real.Donne_Valeur(k), e.real(), 1e-9 * scale) << "bin " << k;
        EXPECT_NEAR(imaginary.Donne_Valeur(k), e.imag(), 1e-9 * scale) << "bin " << k;
        EXPECT_NEAR(magnitude.Donne_Valeur(k), std::abs(e), 1e-9 * scale) << "bin " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, FftAgainstDftTest, ::testing::Values(2, 3, 8, 64, 1000, 1024, 1500));

TEST(FftMagnitudeTest, ASinusoidShowsAtItsTwoBins)
{
    const int n = 256, cycles = 9;
    const double amplitude = 3.5;
    CMeasureVector v(n);
    for (int i = 0; i < n; ++i)
        v.SetValue(i, amplitude * std::cos(2.0 * std::numbers::pi * cycles * i / n));
    const CMeasureVector m = v.FftMagnitude();
    for (int k = 0; k < n; ++k)
    {
        // The signal holds a whole number of cycles, so nothing leaks into other bins. Its energy
        // splits evenly between bins 9 and 247, each with 256 * 3.5 / 2 = 448.
        const double expected = k == cycles || k == n - cycles ? n * amplitude / 2 : 0.0;
        EXPECT_NEAR(m.Donne_Valeur(k), expected, 1e-9 * n * amplitude) << "bin " << k;
    }
}

TEST(FftMagnitudeTest, AnImpulseIsFlatAndAConstantIsAllAtZero)
{
    CMeasureVector impulse(128);
    impulse.SetValue(0, 1.0);
    const CMeasureVector flat = impulse.FftMagnitude();
    // Without a scale factor, bin 0 is the plain sum, 128 * 2.5 = 320.
    const CMeasureVector constant = CMeasureVector(128, 2.5).FftMagnitude();
    for (int k = 0; k < 128; ++k)
    {
        EXPECT_NEAR(flat.Donne_Valeur(k), 1.0, 1e-12);
        EXPECT_NEAR(constant.Donne_Valeur(k), k == 0 ? 128 * 2.5 : 0.0, 1e-9);
    }
}

TEST(FftMagnitudeTest, OneValueGivesItsAbsoluteValue)
{
    CMeasureVector one(1, -4.25);
    CMeasureVector real, imaginary;
    const CMeasureVector m = one.FftMagnitude(&real, &imaginary);
    ASSERT_EQ(m.Donne_Nombre(), 1);
    // The transform of a single value is that value, so exact comparison is possible. The sign is
    // lost in the magnitude but kept in the real part.
    EXPECT_EQ(m.Donne_Valeur(0), 4.25);
    EXPECT_EQ(real.Donne_Valeur(0), -4.25);
    EXPECT_EQ(imaginary.Donne_Valeur(0), 0.0);
}

TEST(FftMagnitudeTest, NothingGivesEmptyResults)
{
    // The outputs start with three values each, which shows that an empty input empties them
    // rather than leaving old contents.
    CMeasureVector real(3), imaginary(3);
    EXPECT_EQ(CMeasureVector().FftMagnitude(&real, &imaginary).Donne_Nombre(), 0);
    EXPECT_EQ(real.Donne_Nombre(), 0);
    EXPECT_EQ(imaginary.Donne_Nombre(), 0);
}

TEST(FftMagnitudeTest, ThreadsTakingSpectraAtOnceGetTheSameResults)
{
    // Mixed sizes make each thread change transform length at every step, so state shared between
    // calls, such as tables kept for one size, would be disturbed by the other thread.
    const std::vector<int> sizes = {512, 4096, 1000, 64};
    std::vector<CMeasureVector> inputs, alone;
    for (int size : sizes)
    {
        inputs.push_back(Random(size, 7u + unsigned(size)));
        alone.push_back(inputs.back().FftMagnitude());
    }
    // Both threads only read the inputs, and each writes to its own vector, so the transform
    // itself is the only place where they could interfere.
    auto work = [&](std::vector<CMeasureVector>& out)
    {
        for (int round = 0; round < 20; ++round)
            for (std::size_t i = 0; i < inputs.size(); ++i)
                out[i] = inputs[i].FftMagnitude();
    };
    // Sized in advance because the threads assign by index.
    std::vector<CMeasureVector> first(inputs.size()), second(inputs.size());
    // std::ref is needed because std::thread copies its arguments, and the worker takes its output
    // by non-const reference.
    std::thread a(work, std::ref(first));
    std::thread b(work, std::ref(second));
    // Both joins must come before the results are read and before the captured vectors go out of
    // scope.
    a.join();
    b.join();
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (int k = 0; k < alone[i].Donne_Nombre(); ++k)
        {
            // Exact equality is intended: the same input through the same steps must give the same
            // bits, whichever thread runs it.
            ASSERT_EQ(first[i].Donne_Valeur(k), alone[i].Donne_Valeur(k));
            ASSERT_EQ(second[i].Donne_Valeur(k), alone[i].Donne_Valeur(k));
        }
}

} // namespace
