#pragma once

// Row loops marked with this get an AVX2 build beside the baseline one; the loader
// picks the one the processor runs, as the JPEG encoder does for its own loops.
// Test builds may pin one of the two so that each is checked on its own.
#if defined(RASTERFX_SIMD_BASE)
#define CLONES_SIMD
#elif defined(RASTERFX_SIMD_AVX2)
#define CLONES_SIMD __attribute__((target("avx2")))
#elif defined(__x86_64__) && defined(__GNUC__) && !defined(TQ_SANS_CLONES)
#define CLONES_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define CLONES_SIMD
#endif
