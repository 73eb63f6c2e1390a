#pragma once

#include "platform/drawing_surface.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform
{

// A drawing surface in memory: 32-bit BGRA pixels, rows from the top, alpha
// 0xFF. Text is drawn as one solid block per visible character in a fixed
// cell (width 3/5 of the font height), and every text call is recorded, so
// tests can check both where text went and what it said.
//
// Rows are filled when first touched: a large surface that is drawn on in a
// few places costs those rows only. A picture of the surface's own size can be
// attached instead of copied in; the rows drawing changed are then all that
// goes back to it.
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
    const std::vector<TextCall>& texts() const { return m_texts; }

    // The surface takes the picture as its content, reading each row from it when the row is first
    // touched: the picture must stay as it is until detachDib or the surface's end. A picture of
    // another size is copied in whole instead. No row counts as drawn afterwards.
    void attachDib(const DibImage& image);
    // Every row not read yet is read now: the picture may then go.
    void detachDib();
    // The rows drawn since the surface was made or a picture attached; false when none was.
    bool drawnRows(int& first, int& last) const;
    // readDib for the drawn rows only: the others of the picture are left as they are.
    bool readDrawnRows(const DibImage& format, BYTE* bits, std::size_t bitsSize) const;

  private:
    void plot(int x, int y, COLORREF colour);
    // Row y of the pixels, filled from the attached picture or the background when first touched.
    std::uint32_t* row(int y) const;
    void markDrawn(int top, int bottom);
    bool readRows(const DibImage& format, BYTE* bits, std::size_t bitsSize, int first, int last) const;

    int m_width;
    int m_height;
    std::uint32_t m_background;
    mutable std::unique_ptr<std::uint32_t[]> m_pixels;
    mutable std::vector<bool> m_filled;
    std::optional<DibImage> m_source;
    std::vector<std::uint32_t> m_sourcePalette;
    int m_drawnTop = 0;
    int m_drawnBottom = -1;
    FontSpec m_font;
    std::vector<TextCall> m_texts;
};

} // namespace platform
