#pragma once

#include "platform/Size.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// A font for text drawn onto bitmaps, found through fontconfig and rendered
// with FreeType. Without a usable font file IsOK is false and text draws nothing.
class CDibFont
{
  public:
    explicit CDibFont(int pixelHeight = 16, const std::string& family = "DejaVu Sans", bool bold = false);
    ~CDibFont();
    CDibFont(const CDibFont&) = delete;
    CDibFont& operator=(const CDibFont&) = delete;

    bool IsOK() const;
    int PixelHeight() const { return m_PixelHeight; }

    // Width of the UTF-8 text and the font's line height.
    CSize GetTextExtent(const std::string& text) const;

    // Calls plot(x, y, coverage 0..255) for every covered pixel of the text whose
    // line box starts at (x, y), y counted from the top.
    void Render(const std::string& text, int x, int y,
                const std::function<void(int, int, std::uint8_t)>& plot) const;

  private:
    struct Face;
    std::unique_ptr<Face> m_pFace;
    int m_PixelHeight;
};
