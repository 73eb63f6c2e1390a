/*
 * Changes a bitmap's size or orientation: cropping, quarter turns, mirrors, halving by averages
 * and nearest-neighbour resampling. Except for the mirrors, which exchange bytes in place, the
 * work goes into a second CDib that is handed to Transfert as the last step, so a failed
 * allocation leaves the picture as it was. Depths under 8 bits go through pixel_index, since
 * several pixels share one byte.
 */
#include "rasterlib/Dib.h"
#include "rasterlib/DibTournee.h"
#include "rasterlib/RectInterieur.h"

#include "Moyennage.h"
#include "PixelIndex.h"

#include <cstring>
#include <memory>
#include <vector>

void CDib::Crop(CRect* rect)
{
    if (!rect || !IsOK())
        return;
    // Work on a normalized copy: swapped corners are accepted and the caller's rectangle keeps its
    // values.
    CRect r = *rect;
    r.NormalizeRect();
    if (r.Width() == 0 || r.Height() == 0 || r.right < 0 || r.bottom < 0 || r.left >= Width() ||
        r.top >= Height())
        return;
    // Clamp to the picture: on a width of 100, left -10 and right 50 become 0 and 50, a result 50
    // pixels wide.
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, static_cast<int>(Width()));
    r.bottom = std::min(r.bottom, static_cast<int>(Height()));
    const int w = r.Width();
    const int h = r.Height();
    // A rectangle that only touches the picture would leave an empty bitmap: keep the picture.
    if ((w == Width() && h == Height()) || w <= 0 || h <= 0)
        return;

    const int bits = BitCount();
    CDib nouveau(w, h, bits);
    if (!nouveau.IsOK())
        return;
    if (bits < 8)
    {
        // Packed indexes: a whole-byte copy would drop a short row and shift an unaligned one.
        for (int i = 0; i < h; ++i)
        {
            const unsigned char* s = PixelPtrTopLeft(0, r.top + i);
            unsigned char* d = nouveau.PixelPtrTopLeft(0, i);
            for (int x = 0; x < w; ++x)
                pixel_index::ecrire(d, x, bits, pixel_index::lire(s, r.left + x, bits));
        }
        Transfert(nouveau);
        return;
    }
    // Whole bytes a pixel from here on: 10 pixels of 24 bits copy 30 bytes, and the row padding is
    // left out.
    const std::size_t octets = static_cast<std::size_t>(w) * bits / 8;
    for (int i = 0; i < h; ++i)
        std::memcpy(nouveau.PixelPtrTopLeft(0, i), PixelPtrTopLeft(r.left, r.top + i), octets);
    Transfert(nouveau);
}

bool CDib::Rotation_Multiple_90(e_Angle angle)
{
    // An absent or empty picture counts as turned, whatever the angle, because this test comes
    // before the angle is checked.
    if (!IsOK() || Width() == 0 || Height() == 0 || angle == static_cast<e_Angle>(0))
        return true;
    if (angle != e_Angle90 && angle != e_Angle180 && angle != e_Angle270)
        return false;
    const std::unique_ptr<CDib> nouveau = CopieTournee(*this, angle);
    // CopieTournee can also return a bitmap that is not OK when its allocation fails, so both the
    // pointer and the bitmap are tested before the picture is replaced.
    if (!nouveau || !nouveau->IsOK())
        return false;
    Transfert(*nouveau);
    return true;
}

// Exchanges top and bottom rows. Whole rows move, padding included, so it works at any depth
// without looking at pixels. With 5 rows, 0 and 4 then 1 and 3 change places and row 2 stays.
void CDib::Miroir_Horizontal()
{
    if (!IsOK())
        return;
    const long pitch = Pitch();
    const int H = Height();
    // Rows of a zero-width picture hold no bytes: nothing to exchange.
    if (pitch <= 0)
        return;
    std::vector<unsigned char> tampon(static_cast<std::size_t>(pitch));
    for (int i = 0; i < H / 2; ++i)
    {
        unsigned char* a = PixelPtr(0, i);
        unsigned char* b = PixelPtr(0, H - 1 - i);
        std::memcpy(tampon.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, tampon.data(), pitch);
    }
}

// Reverses the pixels inside each row; depths other than 8 and 24 bits are left unchanged. Bytes
// are swapped channel by channel, which keeps the colour order within a pixel.
void CDib::Miroir_Vertical()
{
    if (!IsOK() || (BitCount() != 8 && BitCount() != 24))
        return;
    const int octets = BitCount() / 8;
    const int W = Width();
    for (int y = 0; y < Height(); ++y)
    {
        unsigned char* row = PixelPtr(0, y);
        for (int j = 0; j < W / 2; ++j)
        {
            unsigned char* a = row + j * octets;
            unsigned char* b = row + (W - 1 - j) * octets;
            for (int c = 0; c < octets; ++c)
                std::swap(a[c], b[c]);
        }
    }
}

// Halves both sides, dropping the last column or the bottom row when a side is odd: 5 x 5 gives 2
// x 2. Reechantillonne loops for as long as this returns true, so true must mean that the width
// really shrank.
bool CDib::Moyennage2x2()
{
    if (!IsOK() || (BitCount() != 8 && BitCount() != 24))
        return false;
    const int octets = BitCount() / 8;
    const int nW = Width() / 2;
    const int nH = Height() / 2;
    CDib nouveau(nW, nH, BitCount());
    if (!nouveau.IsOK())
        return false;
    for (int i = 0; i < nH; ++i)
    {
        // Result row i from the top comes from source rows 2i and 2i + 1 from the top.
        moyennage::ligne2x2(PixelPtrTopLeft(0, 2 * i), PixelPtrTopLeft(0, 2 * i + 1),
                            nouveau.PixelPtrTopLeft(0, i), nW, octets);
    }
    Transfert(nouveau);
    return true;
}

void CDib::ReechantillonneNN(int width, int height)
{
    if (std::unique_ptr<CDib> nouveau = CopieReechantillonneeNN(width, height))
        Transfert(*nouveau);
}

// Returns a new bitmap owned by the caller, or null when the source is not OK, a side is negative
// or the allocation fails.
std::unique_ptr<CDib> CDib::CopieReechantillonneeNN(int width, int height) const
{
    if (!IsOK() || width < 0 || height < 0)
        return nullptr;
    auto resultat = std::make_unique<CDib>(width, height, BitCount());
    CDib& nouveau = *resultat;
    if (!nouveau.IsOK())
        return nullptr;
    const int bits = BitCount();
    // Source step in 1/256 pixel, rounded down so that the last index stays inside the source:
    // from 100 to 30 columns the step is 853, and column 29 reads 29 * 853 >> 8 = 96. A zero side
    // takes step 0 instead of dividing by zero.
    const auto pasX = width > 0 ? static_cast<std::uint32_t>(Width() * 256.0 / width) : 0u;
    const auto pasY = height > 0 ? static_cast<std::uint32_t>(Height() * 256.0 / height) : 0u;

    // Source columns are the same for every row, so they are worked out once.
    std::vector<int> colonnes(static_cast<std::size_t>(width));
    std::uint32_t acc = 0;
    for (int j = 0; j < width; ++j, acc += pasX)
        colonnes[j] = static_cast<int>(acc >> 8);

    acc = 0;
    for (int i = 0; i < height; ++i, acc += pasY)
    {
        // Source and result rows are both addressed through PixelPtr, which keeps the picture the
        // same way up.
        const unsigned char* s = PixelPtr(0, static_cast<int>(acc >> 8));
        unsigned char* d = nouveau.PixelPtr(0, i);
        if (bits < 8)
        {
            for (int j = 0; j < width; ++j)
                pixel_index::ecrire(d, j, bits, pixel_index::lire(s, colonnes[j], bits));
        }
        else if (bits == 8)
        {
            for (int j = 0; j < width; ++j)
                d[j] = s[colonnes[j]];
        }
        else if (bits == 24)
        {
            for (int j = 0; j < width; ++j, d += 3)
            {
                const unsigned char* p = s + 3 * colonnes[j];
                d[0] = p[0];
                d[1] = p[1];
                d[2] = p[2];
            }
        }
        else
        {
            const int octets = bits / 8;
            for (int j = 0; j < width; ++j, d += octets)
                std::memcpy(d, s + static_cast<long>(octets) * colonnes[j], octets);
        }
    }
    return resultat;
}

void CDib::ReechantilloneDansRectangle(const CRect& rect)
{
    if (!IsOK())
        return;
    const CRectInterieur interieur(rect, Width(), Height(), e_Place_Centre);
    // Only the size of the fitted rectangle is used, not its position. Reechantillonne also
    // ignores a side under 5 pixels, a limit the NN variant does not have.
    if (!interieur.m_Rect.IsRectEmpty())
        Reechantillonne(interieur.m_Rect.Width(), interieur.m_Rect.Height());
}

void CDib::ReechantilloneDansRectangleNN(const CRect& rect)
{
    if (!IsOK())
        return;
    const CRectInterieur interieur(rect, Width(), Height(), e_Place_Centre);
    if (!interieur.m_Rect.IsRectEmpty())
        ReechantillonneNN(interieur.m_Rect.Width(), interieur.m_Rect.Height());
}
