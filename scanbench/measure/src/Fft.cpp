#include "Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace measure_fft
{

namespace
{

// FFTW's planner is not re-entrant: every plan is made and destroyed under this lock.
std::mutex& PlannerLock()
{
    static std::mutex lock;
    return lock;
}

struct FftwFree
{
    void operator()(void* p) const { fftw_free(p); }
};

struct PlanDestroy
{
    void operator()(fftw_plan_s* plan) const
    {
        std::lock_guard<std::mutex> guard(PlannerLock());
        fftw_destroy_plan(plan);
    }
};

} // namespace

bool Transforme(const double* values, int n, double* real, double* imaginary)
{
    const int half = n / 2 + 1;
    std::unique_ptr<double, FftwFree> in(static_cast<double*>(fftw_malloc(sizeof(double) * std::size_t(n))));
    std::unique_ptr<fftw_complex, FftwFree> out(
        static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * std::size_t(half))));
    if (!in || !out)
        return false;
    std::unique_ptr<fftw_plan_s, PlanDestroy> plan;
    {
        // Estimated plans do not depend on timing, so the results never do.
        std::lock_guard<std::mutex> guard(PlannerLock());
        plan.reset(fftw_plan_dft_r2c_1d(n, in.get(), out.get(), FFTW_ESTIMATE));
    }
    if (!plan)
        return false;
    std::copy_n(values, n, in.get());
    fftw_execute(plan.get());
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
