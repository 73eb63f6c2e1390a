#include "Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace measure_fft
{

namespace
{

struct FftwFree
{
    void operator()(void* p) const { fftw_free(p); }
};

// Planning costs many transforms at the measurements' sizes, so one plan per
// size is kept for the process. FFTW's planner is not re-entrant: plans are
// made and destroyed under the cache's lock; executing a plan on new arrays is
// safe from any thread.
class PlanCache
{
  public:
    ~PlanCache()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& [n, plan] : m_plans)
            if (plan)
                fftw_destroy_plan(plan);
    }

    fftw_plan For(int n)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        fftw_plan& plan = m_plans[n];
        if (!plan)
        {
            // Estimated plans do not depend on timing, so the results never do.
            std::unique_ptr<double, FftwFree> in(fftw_alloc_real(std::size_t(n)));
            std::unique_ptr<fftw_complex, FftwFree> out(fftw_alloc_complex(std::size_t(n / 2 + 1)));
            if (in && out)
                plan = fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE);
        }
        return plan;
    }

  private:
    std::mutex m_lock;
    std::map<int, fftw_plan> m_plans;
};

fftw_plan PlanFor(int n)
{
    static PlanCache cache;
    return cache.For(n);
}

} // namespace

bool Transforme(const double* values, int n, double* real, double* imaginary)
{
    const int half = n / 2 + 1;
    // Arrays from FFTW's allocator share the alignment the plans were made for.
    std::unique_ptr<double, FftwFree> in(fftw_alloc_real(std::size_t(n)));
    std::unique_ptr<fftw_complex, FftwFree> out(fftw_alloc_complex(std::size_t(half)));
    const fftw_plan plan = in && out ? PlanFor(n) : nullptr;
    if (!plan)
        return false;
    std::copy_n(values, n, in.get());
    fftw_execute_dft_r2c(plan, in.get(), out.get());
    const fftw_complex* bins = out.get();
    for (int k = 0; k < half; ++k)
    {
        real[k] = bins[k][0];
        imaginary[k] = bins[k][1];
    }
    // Real input: the upper half is the conjugate mirror of the lower one.
    for (int k = half; k < n; ++k)
    {
        real[k] = bins[n - k][0];
        imaginary[k] = -bins[n - k][1];
    }
    return true;
}

} // namespace measure_fft
