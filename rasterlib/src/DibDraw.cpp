/*
 * Links a picture to the platform's drawing and clipboard services. Drawing goes through a
 * temporary surface: BeginDrawGDI opens it, DrawTextGDI and IncrustationGDI draw on it and do
 * nothing without it, and EndDrawGDI writes the drawn rows back and deletes it. Loading from a
 * memory block and copying to the clipboard both use the packed form, with header, palette and
 * pixels in one run.
 */
#include "rasterlib/Dib.h"
#include "rasterlib/DibDC.h"

#include "platform/clipboard.h"
#include "platform/drawing_surface.h"
#include "platform/gdi_constants.h"
#include "platform/global_memory.h"

#include <cstring>
#include <new>
#include <vector>

namespace
{

platform::Rect versPlateforme(const CRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

} // namespace

namespace
{

// Holds the lock for the length of a scope and releases it only if it was obtained. Copying is
// forbidden because two owners would unlock twice.
struct Verrou
{
    void* bloc;
    void* adresse;
    explicit Verrou(void* b) : bloc(b), adresse(GlobalLock(b)) {}
    ~Verrou()
    {
        if (adresse)
            GlobalUnlock(bloc);
    }
    Verrou(const Verrou&) = delete;
    Verrou& operator=(const Verrou&) = delete;
};

} // namespace

CDib::CDib(void* hGlobal)
{
    if (!hGlobal)
        return;
    const Verrou verrou(hGlobal);
    if (verrou.adresse)
        ChargerPacked(static_cast<const unsigned char*>(verrou.adresse), GlobalSize(hGlobal));
}

CDib::CDib(const void* packed, std::size_t size)
{
    ChargerPacked(static_cast<const unsigned char*>(packed), size);
}

platform::DibImage CDib::DonneDibImage() const
{
    platform::DibImage image;
    if (!m_pBMI || !m_pBits)
        return image;
    image.width = Width();
    image.height = Height();
    image.bitCount = BitCount();
    // This points into the picture's own header, so the image must not outlive it.
    image.palette = reinterpret_cast<const BYTE*>(m_pBMI->bmiColors);
    image.paletteCount = m_NbCouleurs;
    image.bits = m_pBits;
    image.bitsSize = static_cast<std::size_t>(Pitch()) * static_cast<std::size_t>(Height());
    return image;
}

bool CDib::Display(platform::DrawingSurface* surface, CRect* destination, CRect* source)
{
    if (!surface || !destination || !IsOK())
        return false;
    const CRect tout(0, 0, Width(), Height());
    return surface->stretchDib(versPlateforme(*destination), versPlateforme(source ? *source : tout),
                               DonneDibImage());
}

void CDib::BeginDrawGDI()
{
    // A second call keeps the surface already open, along with what has been drawn on it.
    if (m_pDC || !IsOK())
        return;
    m_pDC = new CDibDC(Width(), Height());
    // The surface reads the rows it draws on from the picture itself; only those go back.
    m_pDC->attachDib(DonneDibImage());
}

void CDib::EndDrawGDI()
{
    if (!m_pDC)
        return;
    // If the picture changed size while the surface was open, its rows no longer match, so the
    // drawing is dropped rather than written back.
    if (IsOK() && m_pDC->width() == Width() && m_pDC->height() == Height())
        m_pDC->readDrawnRows(DonneDibImage(), m_pBits, static_cast<std::size_t>(Pitch()) * Height());
    delete m_pDC;
    m_pDC = nullptr;
}

void CDib::DrawTextGDI(const std::string& text, CRect* rect, const platform::FontSpec* font,
                       bool fillBackground, COLORREF backgroundColour, COLORREF textColour, bool alignByMode,
                       int alignMode)
{
    if (!m_pDC || !rect)
        return;
    if (fillBackground)
        m_pDC->fillRect(versPlateforme(*rect), backgroundColour);
    // Kept as a copy because selectFont overwrites the current font; it is selected again at the
    // end.
    const platform::FontSpec ancienne = m_pDC->font();
    if (font)
        m_pDC->selectFont(*font);

    int n = 1;
    for (char c : text)
        n += c == '|';
    std::vector<std::string> lignes;
    std::size_t debut = 0;
    while (debut <= text.size() && static_cast<int>(lignes.size()) < n)
    {
        // Without a further separator, find returns npos, which min brings down to the end of the
        // text; debut then passes the size and ends the loop. Empty pieces are not kept.
        const std::size_t fin = std::min(text.find('|', debut), text.size());
        if (fin > debut)
            lignes.push_back(text.substr(debut, fin - debut));
        debut = fin + 1;
    }

    for (int j = 0; j < static_cast<int>(lignes.size()); ++j)
    {
        const platform::Size etendue = m_pDC->textExtent(lignes[j]);
        const int cx = etendue.cx;
        const int cy = etendue.cy;
        int x = (rect->left + rect->right) / 2 - cx / 2;
        if (alignByMode && alignMode == -1)
            x = rect->left;
        else if (alignByMode && alignMode == 1)
            x = rect->right - cx - 1;
        // Centres the block of lines: around 50 with a line height of 20, two lines start at 30
        // and 50, and three at 20, 40 and 60. An odd count needs the extra half line.
        const int y = (rect->top + rect->bottom) / 2 + (j - n / 2) * cy - (cy / 2) * (n % 2);
        m_pDC->textOut(x, y, lignes[j], textColour);
    }
    m_pDC->selectFont(ancienne);
}

void CDib::IncrustationGDI(CDib* other, CRect& destination, DWORD rasterOperation, CRect* source)
{
    if (!m_pDC || !other || other == this || !other->IsOK())
        return;
    // A surface the other picture already had open belongs to its caller and must stay open; only
    // one opened here is closed below.
    const bool dejaOuvert = other->m_pDC != nullptr;
    other->BeginDrawGDI();
    if (!other->m_pDC)
        return;
    const CRect tout(0, 0, other->Width(), other->Height());
    m_pDC->stretchBlit(versPlateforme(destination), *other->m_pDC, versPlateforme(source ? *source : tout),
                       rasterOperation);
    if (!dejaOuvert)
        other->EndDrawGDI();
}

void CDib::CopyToClipboard()
{
    if (!m_pBMI || !m_pBits)
        return;
    // The palette follows the header directly: 256 colours make 40 + 1024 = 1064 bytes before the
    // first pixel.
    const std::size_t enTete = sizeof(BITMAPINFOHEADER) + 4u * static_cast<std::size_t>(m_NbCouleurs);
    const std::size_t pixels = static_cast<std::size_t>(Pitch()) * static_cast<std::size_t>(Height());
    std::vector<std::uint8_t> bloc;
    try
    {
        bloc.resize(enTete + pixels);
    }
    catch (const std::bad_alloc&)
    {
        return; // like a block that cannot be allocated: nothing happens
    }
    std::memcpy(bloc.data(), m_pBMI, enTete);
    BITMAPINFOHEADER h;
    // Edited through a local copy, as the byte vector is not accessed as a header structure; the
    // size field then matches the pixels that follow.
    std::memcpy(&h, bloc.data(), sizeof h);
    h.biSizeImage = static_cast<DWORD>(pixels);
    std::memcpy(bloc.data(), &h, sizeof h);
    std::memcpy(bloc.data() + enTete, m_pBits, pixels);
    platform::current_clipboard().setDib(std::move(bloc));
}
