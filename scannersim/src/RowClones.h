#pragma once

// Row loops of the film's drawing marked with this get an AVX2 build beside the baseline one; the loader
// picks the one the processor runs. Neither contracts a multiply and an add: both give the same values.
#if defined(__x86_64__) && defined(__GNUC__)
#if defined(TQ_SANS_CLONES)
#define TQ_SIM_ROW_CLONES
#else
#define TQ_SIM_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#endif
#define TQ_SIM_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define TQ_SIM_ROW_CLONES
#endif

namespace scannersim
{

// Whether the processor runs the loops written for AVX2 (those the compiler leaves alone).
inline bool SimHasAvx2()
{
#if defined(TQ_SIM_AVX2)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

} // namespace scannersim
