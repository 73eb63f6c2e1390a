#pragma once
// Trapezoid membership m(v; a, b, c, d): rises from a to b, 1 from b to c,
// falls from c to d. The plateau wins where c = d.

namespace dre
{

inline double trapezoid(double v, double a, double b, double c, double d)
{
    if (v <= a)
        return 0.0;
    if (v < b)
        return (v - a) / (b - a);
    if (v <= c)
        return 1.0;
    if (v < d)
        return (d - v) / (d - c);
    return 0.0;
}

} // namespace dre
