#pragma once

#include "platform/Rect.h"

#include "platform/win_types.h"

#include "toolbase/Purify.h"

namespace platform
{
class DrawingSurface;
}

// An 8-bit look-up table: entry i is the output for input i.
class CLUT : public CPurify
{
  public:
    static constexpr int TAILLE = 256;

    // The 256 bytes at src, or the identity without them.
    explicit CLUT(const unsigned char* src = nullptr);
    CLUT(const CLUT& other);
    CLUT& operator=(const CLUT& other);
    ~CLUT() override;

    bool IsLinear45() const;
    // This table first, then other.
    CLUT& operator*=(const CLUT& other);
    // The curve in rect (y up), one pixel wide in colour.
    void Display(platform::DrawingSurface* surface, CRect* rect, COLORREF colour) const;

    unsigned char m_Lut[TAILLE];
};
