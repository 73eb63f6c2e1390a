/*
 * Adds text to an in-memory drawing surface. Selecting a font only records it; the first
 * measurement or drawing loads it through police, which keeps it until a different one is
 * selected. Glyph coverage is then blended pixel by pixel over what the surface already holds.
 */
#include "rasterlib/DibDC.h"

#include "DibFont.h"

#include "platform/gdi_constants.h"

namespace
{
constexpr int GRAS = 600;
constexpr const char* FAMILLE_PAR_DEFAUT = "DejaVu Sans";
} // namespace

CDibDC::CDibDC(int width, int height) : platform::MemorySurface(width, height) {}

CDibDC::~CDibDC() = default;

void CDibDC::selectFont(const platform::FontSpec& font)
{
    platform::MemorySurface::selectFont(font);
    // Must be worked out before m_Font is overwritten, or the old typeface would be kept for the
    // new font.
    const bool meme =
        font.height == m_Font.height && font.weight == m_Font.weight && font.face == m_Font.face;
    m_Font = font;
    // The face is loaded when text is first measured or drawn: finding it through
    // fontconfig is the slow part of opening a bitmap for drawing.
    if (!meme)
        m_pPolice.reset();
}

const CDibFont& CDibDC::police() const
{
    if (!m_pPolice)
    {
        // The sign of the height is dropped, so -12 and 12 both load 12 pixels; 0 falls back to
        // 16.
        const int hauteur = m_Font.height < 0 ? -m_Font.height : m_Font.height;
        m_pPolice = std::make_unique<CDibFont>(hauteur > 0 ? hauteur : 16,
                                               m_Font.face.empty() ? FAMILLE_PAR_DEFAUT : m_Font.face,
                                               m_Font.weight >= GRAS);
    }
    return *m_pPolice;
}

platform::Size CDibDC::textExtent(std::string_view text) const
{
    const CSize taille = police().GetTextExtent(std::string(text));
    return {taille.cx, taille.cy};
}

void CDibDC::textOut(int x, int y, std::string_view text, COLORREF colour)
{
    police().Render(std::string(text), x, y,
                    [&](int px, int py, std::uint8_t couverture)
                    {
                        const COLORREF fond = getPixel(px, py);
                        if (fond == CLR_INVALID)
                            return;
                        // Coverage 255 gives the text colour and 127 rounds to nearest: black on
                        // 255 at coverage 128 gives (255 * 127 + 127) / 255 = 127.
                        auto mix = [&](BYTE a, BYTE b)
                        { return static_cast<BYTE>((a * couverture + b * (255 - couverture) + 127) / 255); };
                        setPixel(px, py,
                                 RGB(mix(GetRValue(colour), GetRValue(fond)),
                                     mix(GetGValue(colour), GetGValue(fond)),
                                     mix(GetBValue(colour), GetBValue(fond))));
                    });
}
