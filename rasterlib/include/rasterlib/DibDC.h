#pragma once

#include "platform/memory_surface.h"

#include <memory>
#include <string>

class CDibFont;

// The drawing surface of a bitmap between BeginDrawGDI and EndDrawGDI: the
// surface reads the bitmap's rows as drawing first touches them, and the rows
// drawn on go back when drawing ends. Text is rendered with FreeType in the selected font (DejaVu
// Sans unless the font names another face).
class CDibDC : public platform::MemorySurface
{
  public:
    CDibDC(int width, int height);
    ~CDibDC() override;

    void selectFont(const platform::FontSpec& font) override;
    platform::Size textExtent(std::string_view text) const override;
    void textOut(int x, int y, std::string_view text, COLORREF colour) override;

    const platform::FontSpec& font() const { return m_Font; }

  private:
    const CDibFont& police() const;

    platform::FontSpec m_Font;
    mutable std::unique_ptr<CDibFont> m_pPolice;
};
