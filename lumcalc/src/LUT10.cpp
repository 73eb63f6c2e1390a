/*
 * A 10-bit tone curve that can be copied, widened from an 8-bit table, chained with another curve
 * or interpolated from a few points. Interpolation has a fixed order: InitInterpolation opens the
 * entries, SetValeurInterpolation places points and CalculInterpolation fills the gaps. Until that
 * last step the table may hold SANS_VALEUR, which is no usable level.
 */
#include "lumcalc/LUT10.h"

#include "Borne10.h"
#include "CleIni.h"

#include "rasterlib/LUT.h"

#include "toolbase/IniLecture.h"

#include "platform/drawing_surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

CLUT10::CLUT10(const std::uint16_t* src)
{
    for (int i = 0; i < TAILLE; ++i)
        m_Lut[i] = src ? borne10(src[i]) : static_cast<std::uint16_t>(i);
}

CLUT10::CLUT10(const CLUT10& other) : CPurify(other)
{
    std::memcpy(m_Lut, other.m_Lut, sizeof m_Lut);
}

CLUT10::~CLUT10() = default;

CLUT10& CLUT10::operator=(const CLUT10& other)
{
    if (this != &other)
    {
        CPurify::operator=(other);
        std::memcpy(m_Lut, other.m_Lut, sizeof m_Lut);
    }
    return *this;
}

// Four entries are made from each 8-bit step by interpolation, then scaled by 4: with 10 at index
// 1 and 20 at index 2, entry 6 becomes 15 * 4 = 60. Past the last step there is no neighbour, so
// the final entries repeat four times entry 255.
CLUT10& CLUT10::operator=(const CLUT& lut8)
{
    for (int i = 0; i < TAILLE; ++i)
    {
        const int k = i / 4;
        const double x = (i % 4) / 4.0;
        const double v = (lut8.m_Lut[k] * (1.0 - x) + lut8.m_Lut[std::min(k + 1, 255)] * x) * 4.0;
        m_Lut[i] = static_cast<std::uint16_t>(v);
    }
    return *this;
}

// This curve is applied first and other second.
CLUT10& CLUT10::operator*=(const CLUT10& other)
{
    // Read other through a copy: composing a curve with itself must use its old entries.
    std::uint16_t ensuite[TAILLE];
    std::memcpy(ensuite, other.m_Lut, sizeof ensuite);
    for (int i = 0; i < TAILLE; ++i)
        m_Lut[i] = ensuite[Index(i)];
    return *this;
}

bool CLUT10::IsLinear45() const
{
    for (int i = 0; i < TAILLE; ++i)
    {
        if (m_Lut[i] != i)
            return false;
    }
    return true;
}

void CLUT10::InitInterpolation()
{
    std::fill(std::begin(m_Lut), std::end(m_Lut), SANS_VALEUR);
}

void CLUT10::SetValeurInterpolation(int index, int value)
{
    if (index < 0 || index >= TAILLE)
        return;
    // The marker is tested before clamping, which would turn it into VALEUR_MAX and fix a point
    // meant to stay open.
    m_Lut[index] = value == SANS_VALEUR ? SANS_VALEUR : borne10(value);
}

// Open ends are pinned to 0 and VALEUR_MAX, which also guarantees that the inner search stops
// inside the table. With 100 at index 10 and 200 at index 14, entry 11 becomes (100 * 3 + 200) / 4
// = 125.
void CLUT10::CalculInterpolation()
{
    if (m_Lut[0] == SANS_VALEUR)
        m_Lut[0] = 0;
    if (m_Lut[TAILLE - 1] == SANS_VALEUR)
        m_Lut[TAILLE - 1] = VALEUR_MAX;
    for (int a = 0; a < TAILLE - 1;)
    {
        int b = a + 1;
        while (m_Lut[b] == SANS_VALEUR)
            ++b;
        const double va = m_Lut[a];
        const double vb = m_Lut[b];
        for (int j = a + 1; j < b; ++j)
        {
            const double v = (va * (b - j) + vb * (j - a)) / (b - a);
            m_Lut[j] = static_cast<std::uint16_t>(std::floor(v + 0.5));
        }
        a = b;
    }
}

// Absent keys stay open, so a section without any yields a straight line and still returns true.
bool CLUT10::Lecture_INI_Interpole(const char* file, const char* section, const char* format)
{
    CIniLecture ini(file, section);
    InitInterpolation();
    for (int n = 0; n < TAILLE; ++n)
    {
        int valeur = 0;
        if (!ini.Donne(&valeur, lumcalc::FormateCle(format, n).c_str(), 0))
            continue;
        // 65535 is how a stored curve marks a point it leaves open.
        if (valeur != SANS_VALEUR)
            m_Lut[n] = borne10(valeur);
    }
    CalculInterpolation();
    return true;
}

void CLUT10::Display(platform::DrawingSurface* surface, CRect* rect, COLORREF colour) const
{
    if (!surface || !rect)
        return;
    std::vector<platform::Point> points(TAILLE);
    for (int i = 0; i < TAILLE; ++i)
    {
        // Multiplying before dividing keeps the integer scaling from collapsing to 0. Values are
        // subtracted from the bottom because y grows downward.
        points[i] = platform::Point{
            static_cast<int>(rect->left + static_cast<long>(i) * rect->Width() / TAILLE),
            static_cast<int>(rect->bottom - static_cast<long>(m_Lut[i]) * rect->Height() / TAILLE)};
    }
    surface->polyline(points, colour);
}
