#pragma once

#include "toolbase/Purify.h"
#include "toolbase/ValeurRGB.h"

#include <vector>

// A piecewise-linear transfer function with three channels on one axis, kept in
// an INI section as "NB" and one "x,y0,y1,y2" line per point under prefix + index.
class CFonctionRGB_Base : public CPurify
{
  public:
    explicit CFonctionRGB_Base(int n = 0);
    CFonctionRGB_Base(const CFonctionRGB_Base& autre);
    // Reads the section; an unreadable one leaves the function empty.
    CFonctionRGB_Base(const char* file, const char* section, const char* prefix);
    ~CFonctionRGB_Base() override = default;

    // Rebuilds the target from the source's points in x order.
    CFonctionRGB_Base& operator=(const CFonctionRGB_Base& autre);
    // Adds other.f(channel, whole part of x) to every point's ordinates.
    CFonctionRGB_Base& operator+=(const CFonctionRGB_Base& autre);

    virtual void Reset();
    bool IsOK() const { return !m_Points.empty(); }
    int Donne_NbPoints() const { return static_cast<int>(m_Points.size()); }

    bool Lecture_INI(const char* file, const char* section, const char* prefix);
    bool Sauvegarde_INI(const char* file, const char* section, const char* prefix);

    void AjoutePoint(double x, double y0, double y1, double y2);
    bool ModifiePoint(double x, double y0, double y1, double y2);

    // Outside 0..n-1 (or on a bad channel) both read as 0.
    double x(int i) const;
    double y(int canal, int i) const;

    double f(int canal, double x) const;
    double f_1(int canal, double y) const;
    double Max(int canal) const;
    double Min(int canal) const;

  private:
    std::vector<CValeurRGB> m_Points;
};
