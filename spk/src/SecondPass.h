#pragma once
// How the second engine pass on a defect gets more aggressive: the new rule
// steps a preset's values, the old rule goes half way to the largest value.
// Filter sizes and dilation factors stay odd.

#include <algorithm>

namespace spk
{

constexpr int kLargestFilterSize = 51;
constexpr int kLargestDilation = 9;
constexpr float kSmallestDeviation = 0.5f;

inline int odd(int value)
{
    return value % 2 == 0 ? value + 1 : value;
}

inline float steppedDeviation(float preset, float step)
{
    return std::max(preset - step, kSmallestDeviation);
}
inline int steppedFilterSize(int preset, int step)
{
    return odd(std::min(preset + step, kLargestFilterSize));
}
inline int steppedDilation(int preset, int step)
{
    return odd(std::min(preset + step, kLargestDilation));
}
inline int halfwayFilterSize(int preset)
{
    return std::min(odd(preset + (kLargestFilterSize - preset) / 2), kLargestFilterSize);
}
inline int halfwayDilation(int preset)
{
    return std::min(odd(preset + (kLargestDilation - preset) / 2), kLargestDilation);
}

} // namespace spk
