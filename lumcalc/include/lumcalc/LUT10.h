#pragma once

#include "platform/Rect.h"
#include "platform/win_types.h"

#include "toolbase/Purify.h"

#include <cstdint>

class CLUT;

namespace platform
{
class DrawingSurface;
}

// A 10-bit curve: 1024 entries mapping a 10-bit code (four steps per 8-bit level)
// to a 10-bit code. Every entry stays within 0..1023 once a curve is complete, so
// composing and applying curves never reads past a table.
class CLUT10 : public CPurify
{
  public:
    static constexpr int TAILLE = 1024;
    static constexpr std::uint16_t VALEUR_MAX = 1023;
    // Marks an entry without value while a curve is being interpolated.
    static constexpr std::uint16_t SANS_VALEUR = 0xFFFF;

    // The 1024 values at src (held to 0..1023), or the identity without them.
    explicit CLUT10(const std::uint16_t* src = nullptr);
    CLUT10(const CLUT10& other);
    ~CLUT10() override;

    CLUT10& operator=(const CLUT10& other);
    // Widens an 8-bit curve, interpolating between its levels.
    CLUT10& operator=(const CLUT& lut8);
    // This curve first, then other.
    CLUT10& operator*=(const CLUT10& other);

    bool IsLinear45() const;

    void InitInterpolation();
    // An index outside the table is ignored; values are held to 0..1023 (SANS_VALEUR unsets).
    void SetValeurInterpolation(int index, int value);
    // Fills every run of unset entries between set ones; unset ends become 0 and 1023.
    void CalculInterpolation();

    // Sparse points "format(n)" = value of one section, interpolated; the format's
    // first "%d" takes n, the rest is literal. An empty section gives the identity.
    bool Lecture_INI_Interpole(const char* file, const char* section, const char* format);

    // The curve as a polyline in rect (y up), one pixel wide in colour.
    void Display(platform::DrawingSurface* surface, CRect* rect, COLORREF colour) const;

    // An entry as an index into another 10-bit table.
    int Index(int i) const { return m_Lut[i] > VALEUR_MAX ? VALEUR_MAX : m_Lut[i]; }

    std::uint16_t m_Lut[TAILLE];
};
