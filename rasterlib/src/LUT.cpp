/*
 * Holds a table that maps each byte value to another, with copying, chaining and drawing as a
 * curve. Built from a null pointer, the table is the identity, which is what IsLinear45 tests for.
 */
#include "rasterlib/LUT.h"

#include "platform/drawing_surface.h"

#include <cstring>

CLUT::CLUT(const unsigned char* src)
{
    if (src)
    {
        std::memcpy(m_Lut, src, TAILLE);
        return;
    }
    for (int i = 0; i < TAILLE; ++i)
        m_Lut[i] = static_cast<unsigned char>(i);
}

CLUT::CLUT(const CLUT& other) : CPurify(other)
{
    std::memcpy(m_Lut, other.m_Lut, TAILLE);
}

CLUT& CLUT::operator=(const CLUT& other)
{
    if (this != &other)
    {
        CPurify::operator=(other);
        std::memcpy(m_Lut, other.m_Lut, TAILLE);
    }
    return *this;
}

CLUT::~CLUT() = default;

bool CLUT::IsLinear45() const
{
    for (int i = 0; i < TAILLE; ++i)
    {
        if (m_Lut[i] != i)
            return false;
    }
    return true;
}

// Chains the tables, this one first and other second: if this maps 10 to 20 and other maps 20 to
// 50, entry 10 becomes 50. The order matters.
CLUT& CLUT::operator*=(const CLUT& other)
{
    // Read other through a copy: composing a table with itself must use its old entries.
    unsigned char ensuite[TAILLE];
    std::memcpy(ensuite, other.m_Lut, TAILLE);
    for (int i = 0; i < TAILLE; ++i)
        m_Lut[i] = ensuite[m_Lut[i]];
    return *this;
}

void CLUT::Display(platform::DrawingSurface* surface, CRect* rect, COLORREF colour) const
{
    if (!surface || !rect)
        return;
    const double pasX = rect->Width() / 256.0;
    const double pasY = rect->Height() / 256.0;
    // Value 0 lies on the bottom edge and higher values go up. In a rectangle 256 high, value 255
    // lands one pixel below the top.
    auto point = [&](int i)
    {
        return platform::Point{static_cast<int>(i * pasX + rect->left),
                               static_cast<int>(rect->bottom - m_Lut[i] * pasY)};
    };
    platform::Point precedent = point(0);
    for (int i = 1; i < TAILLE; ++i)
    {
        const platform::Point suivant = point(i);
        surface->line(precedent, suivant, colour);
        precedent = suivant;
    }
}
