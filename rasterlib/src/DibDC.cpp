#include "rasterlib/DibDC.h"

#include "DibFont.h"

#include "platform/gdi_constants.h"

namespace
{
constexpr int GRAS = 600;
constexpr const char* FAMILLE_PAR_DEFAUT = "DejaVu Sans";
} // namespace

CDibDC::CDibDC(int width, int height) : platform::MemorySurface(width, height)
{
    selectFont(m_Font);
}

CDibDC::~CDibDC() = default;

void CDibDC::selectFont(const platform::FontSpec& font)
{
    platform::MemorySurface::selectFont(font);
    // Loading a face goes through fontconfig: keep the one in use when nothing changes.
    if (m_pPolice && font.height == m_Font.height && font.weight == m_Font.weight && font.face == m_Font.face)
        return;
    m_Font = font;
    const int hauteur = font.height < 0 ? -font.height : font.height;
    m_pPolice = std::make_unique<CDibFont>(
        hauteur > 0 ? hauteur : 16, font.face.empty() ? FAMILLE_PAR_DEFAUT : font.face, font.weight >= GRAS);
}

platform::Size CDibDC::textExtent(std::string_view text) const
{
    const CSize taille = m_pPolice->GetTextExtent(std::string(text));
    return {taille.cx, taille.cy};
}

void CDibDC::textOut(int x, int y, std::string_view text, COLORREF colour)
{
    m_pPolice->Render(
        std::string(text), x, y,
        [&](int px, int py, std::uint8_t couverture)
        {
            const COLORREF fond = getPixel(px, py);
            if (fond == CLR_INVALID)
                return;
            auto mix = [&](BYTE a, BYTE b)
            { return static_cast<BYTE>((a * couverture + b * (255 - couverture) + 127) / 255); };
            setPixel(px, py,
                     RGB(mix(GetRValue(colour), GetRValue(fond)), mix(GetGValue(colour), GetGValue(fond)),
                         mix(GetBValue(colour), GetBValue(fond))));
        });
}
