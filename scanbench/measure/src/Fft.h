#pragma once

// Forward transform of n real values (n a power of two, at least 1): the real
// and imaginary parts of all n complex bins, unscaled; false when the
// transform's memory cannot be had.
namespace measure_fft
{

bool Transforme(const double* values, int n, double* real, double* imaginary);

} // namespace measure_fft
