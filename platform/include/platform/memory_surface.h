#pragma once

#include "platform/drawing_surface.h"

#include <cstdint>
#include <vector>

namespace platform
{

// A drawing surface in memory: 32-bit BGRA pixels, rows from the top, alpha
// 0xFF. Text is drawn as one solid block per visible character in a fixed
// cell (width 3/5 of the font height), and every text call is recorded, so
// tests can check both where text went and what it said.
class MemorySurface : public DrawingSurface
{
  public:
    struct TextCall
    {
        Point at;
        std::string text;
        COLORREF colour;
    };

    MemorySurface(int width, int height, COLORREF background = 0x00FFFFFF);

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    bool stretchDib(const Rect& destination, const Rect& source, const DibImage& image) override;
    bool stretchBlit(const Rect& destination, const DrawingSurface& from, const Rect& source,
                     DWORD rasterOperation) override;
    bool readDib(const DibImage& format, BYTE* bits, std::size_t bitsSize) const override;
    COLORREF getPixel(int x, int y) const override;
    COLORREF setPixel(int x, int y, COLORREF colour) override;
    void line(Point from, Point to, COLORREF colour) override;
    void polyline(std::span<const Point> points, COLORREF colour) override;
    void fillRect(const Rect& rect, COLORREF colour) override;
    void frameRect(const Rect& rect, COLORREF colour) override;
    void ellipse(const Rect& bounds, COLORREF outline, std::optional<COLORREF> fill) override;
    void selectFont(const FontSpec& font) override;
    Size textExtent(std::string_view text) const override;
    void textOut(int x, int y, std::string_view text, COLORREF colour) override;

    // The pixel at (x, y) as 0xAARRGGBB (bytes blue, green, red, alpha in memory).
    std::uint32_t bgra(int x, int y) const;
    const std::vector<std::uint32_t>& pixels() const { return m_pixels; }
    const std::vector<TextCall>& texts() const { return m_texts; }

  private:
    void plot(int x, int y, COLORREF colour);

    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
    FontSpec m_font;
    std::vector<TextCall> m_texts;
};

} // namespace platform
