#pragma once
// A row of film samples: pixel k of the row lies at first + k * step across the film.

#include <algorithm>
#include <cmath>

namespace scannersim::film
{

struct RowGrid
{
    double first = 0.0;
    double step = 1.0;
    int count = 0;

    double at(int k) const { return first + k * step; }
    // The samples k whose pixel lies in [a, b).
    void range(double a, double b, int& begin, int& end) const
    {
        if (step > 0)
        {
            begin = std::clamp(int(std::ceil((a - first) / step)), 0, count);
            end = std::clamp(int(std::ceil((b - first) / step)), 0, count);
        }
        else
        {
            begin = 0;
            end = (first >= a && first < b) ? count : 0;
        }
        end = std::max(begin, end);
    }
};

} // namespace scannersim::film
