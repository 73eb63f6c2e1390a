/*
 * Chooses sharpening settings from the enlargement ratio and applies them to a picture. The points
 * read from the INI file each pair a ratio with settings; they stay in section order, and the
 * search expects that order to be ascending. Ratios outside the points take the nearest end's
 * settings, those between are interpolated, and the result goes to SmoothSharpen.
 */
#include "rasterfx/SharpnessLoi.h"

#include "rasterlib/Dib.h"
#include "toolbase/Ini.h"

#include <string>

CSharpnessLoi::CSharpnessLoi(const char* file)
{
    if (file)
        Lecture_Ini(file);
}

CSharpnessLoi::~CSharpnessLoi() = default;

bool CSharpnessLoi::Lecture_Ini(const char* file)
{
    // Cleared first, so a reload replaces the old points and a null file leaves an empty law.
    m_Points.clear();
    if (!file)
        return true;
    CIni ini(file, eIniLecture);
    ini.RechercheSections(file);
    const int n = ini.Donne_NbSection();
    for (int i = 0; i < n; ++i)
    {
        const std::string section = "SHARP_N" + std::to_string(i);
        double ratio = 0.0;
        ini.Donne(&ratio, "RATIO", 0.0, section.c_str(), file);
        // A section without a positive ratio adds no point, but the numbering goes on past it.
        if (ratio > 0.0)
        {
            CSharpness reglages;
            reglages.Lecture_INI(file, section.c_str());
            m_Points.emplace_back(ratio, reglages);
        }
    }
    return true;
}

CSharpness CSharpnessLoi::Reglages(double r) const
{
    CSharpness reglages;
    const int n = static_cast<int>(m_Points.size());
    if (n == 0)
        return reglages;
    const bool avant = r <= m_Points.front().m_dRatio;
    const bool apres = r >= m_Points.back().m_dRatio;
    if (avant)
        reglages = m_Points.front().m_Sharpness;
    if (apres)
        reglages = m_Points.back().m_Sharpness;
    if (avant || apres)
        return reglages;

    // Bisection for ratio[k] <= r <= ratio[k + 1]; the step bound keeps unsorted points from looping.
    int bas = 0;
    int haut = n;
    int k = -1;
    for (int pas = 0; pas < 64 && k < 0; ++pas)
    {
        const int milieu = (bas + haut) / 2;
        // With ratios 1, 2, 4 and r = 3, the first middle (1) fails and bas becomes 1; the next
        // middle (2) encloses r, so k = 1.
        if (m_Points[bas].m_dRatio <= r && r <= m_Points[milieu].m_dRatio)
        {
            if (milieu == bas + 1)
                k = bas;
            else
                haut = milieu;
        }
        else
        {
            if (haut == milieu + 1)
                k = milieu;
            else
                bas = milieu;
        }
    }
    if (k < 0 || k + 1 >= n)
        return reglages;

    const CSharpness& a = m_Points[k].m_Sharpness;
    const CSharpness& b = m_Points[k + 1].m_Sharpness;
    const double ecart = m_Points[k + 1].m_dRatio - m_Points[k].m_dRatio;
    const double t = ecart != 0.0 ? (r - m_Points[k].m_dRatio) / ecart : 0.0;
    // The cast drops the fraction: halfway between 10 and 15 gives 12.
    reglages.Affecte_Sharpness(
        static_cast<int>(a.Donne_Sharpness() + (b.Donne_Sharpness() - a.Donne_Sharpness()) * t));
    reglages.Affecte_Smooth(static_cast<int>(a.Donne_Smooth() + (b.Donne_Smooth() - a.Donne_Smooth()) * t));
    reglages.Affecte_Threshold(
        static_cast<int>(a.Donne_Threshold() + (b.Donne_Threshold() - a.Donne_Threshold()) * t));
    return reglages;
}

bool CSharpnessLoi::Process(CDib* dib, CSize outputSize)
{
    if (m_Points.empty())
        return false;
    // The enlargement needs a real width to divide by.
    if (!dib || !dib->IsOK() || dib->Width() <= 0)
        return false;
    // Only widths count: 1000 pixels enlarged to 2000 give 2.0.
    const double ratio = static_cast<double>(outputSize.cx) / dib->Width();
    CSharpness reglages = Reglages(ratio);
    reglages.SmoothSharpen(dib, DISTANCE);
    return true;
}
