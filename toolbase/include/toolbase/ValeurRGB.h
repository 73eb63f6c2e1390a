#pragma once

#include "toolbase/Purify.h"

// One point of an RGB transfer function: an abscissa and one ordinate per channel.
class CValeurRGB : public CPurify
{
  public:
    CValeurRGB() = default;
    CValeurRGB(double x, double y0, double y1, double y2) : m_x(x), m_y{y0, y1, y2} {}
    CValeurRGB(const CValeurRGB& autre) = default;
    CValeurRGB& operator=(const CValeurRGB& autre) = default;
    ~CValeurRGB() override = default;

    double x() const { return m_x; }
    // Channels 0, 1, 2; any other reads as 0.
    double y(int canal) const { return canal >= 0 && canal < 3 ? m_y[canal] : 0.0; }
    void Affecte_y(int canal, double valeur)
    {
        if (canal >= 0 && canal < 3)
            m_y[canal] = valeur;
    }

  private:
    double m_x = 0.0;
    double m_y[3] = {0.0, 0.0, 0.0};
};
