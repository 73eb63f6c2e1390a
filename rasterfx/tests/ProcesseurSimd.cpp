#include <gtest/gtest.h>

namespace
{

// The AVX2-pinned build cannot run on a processor without AVX2: its cases are skipped there.
class ProcesseurSimd : public ::testing::Environment
{
  public:
    void SetUp() override
    {
#if defined(RASTERFX_SIMD_AVX2)
        if (!__builtin_cpu_supports("avx2"))
            GTEST_SKIP() << "processor without AVX2";
#endif
    }
};

const auto* const environnement = ::testing::AddGlobalTestEnvironment(new ProcesseurSimd);

} // namespace
