#pragma once

// Row loops of the film's drawing marked with this get an AVX2 build beside the baseline one; the loader
// picks the one the processor runs. Neither contracts a multiply and an add: both give the same values.
#if defined(__x86_64__) && defined(__GNUC__)
#define TQ_SIM_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TQ_SIM_ROW_CLONES
#endif
