/*
 * Stretches contrast by measuring a black and a white level on a histogram, shifting them by the
 * two percentages and remapping the pixels through a table. Process drops the previous table,
 * checks the type and the bitmap, then hands over to the channel or the luminance version. Each
 * version passes over the picture twice, first to count and then to rewrite it in place, so the
 * table is complete before any pixel changes.
 */
#include "rasterfx/EgalisationContraste.h"

#include "Bitmap24.h"
#include "Ycc601.h"

#include "rasterlib/Dib.h"
#include "rasterlib/LUT.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace
{

using Histogramme = std::array<std::int64_t, 256>;

// First level from below whose running sum exceeds the threshold; 255 when none does.
int pointNoir(const Histogramme& h, std::int64_t seuil)
{
    // The comparison is strict, so a threshold of 0, which pictures under 100 pixels give, still
    // stops at the first level in use.
    std::int64_t somme = 0;
    for (int v = 0; v < 256; ++v)
    {
        somme += h[v];
        if (somme > seuil)
            return v;
    }
    return 255;
}

// The same from above; 0 when none does.
int pointBlanc(const Histogramme& h, std::int64_t seuil)
{
    std::int64_t somme = 0;
    for (int v = 255; v >= 0; --v)
    {
        somme += h[v];
        if (somme > seuil)
            return v;
    }
    return 0;
}

} // namespace

CEgalisationContraste::CEgalisationContraste(eType type, int pcNoir, int pcBlanc)
    : m_eType(type), m_nPCNoir(pcNoir), m_nPCBlanc(pcBlanc)
{
}

CEgalisationContraste::CEgalisationContraste(const CEgalisationContraste& other)
    : CPurify(other), m_eType(other.m_eType), m_nPCNoir(other.m_nPCNoir), m_nPCBlanc(other.m_nPCBlanc),
      m_pLUT(other.m_pLUT ? std::make_unique<CLUT>(*other.m_pLUT) : nullptr)
{
}

// Defined here because unique_ptr needs the complete CLUT to delete it, and the header only
// declares that class.
CEgalisationContraste::~CEgalisationContraste() = default;

int CEgalisationContraste::Process(CDib* dib)
{
    m_pLUT.reset();
    if (m_eType != eTypeLut && m_eType != eTypeLuminance)
        return -1;
    // Rows are walked as 24-bit pixels: any other depth would be read past its row.
    if (!bitmap24(dib))
        return -1;
    if (m_eType == eTypeLut)
    {
        // Allocated before the call, since EtirementCanaux writes straight into it.
        m_pLUT = std::make_unique<CLUT>();
        EtirementCanaux(*dib);
    }
    else
    {
        EtirementLuminance(*dib);
    }
    return 0;
}

void CEgalisationContraste::EtirementCanaux(CDib& dib)
{
    const int largeur = dib.Width();
    const int hauteur = dib.Height();
    Histogramme h{};
    for (int y = 0; y < hauteur; ++y)
    {
        const unsigned char* p = dib.PixelPtrBottomLeft(0, y);
        for (int i = 0; i < 3 * largeur; ++i)
            ++h[p[i]];
    }
    const std::int64_t n = static_cast<std::int64_t>(largeur) * hauteur;
    // 64-bit: percentages outside 0..100 must not overflow.
    std::int64_t b = pointNoir(h, n / 100);
    std::int64_t w = pointBlanc(h, n / 100);
    // 0 percent keeps the end of the range and 100 takes the measured level. Measured levels 40
    // and 215 at 50 percent give b = 20 and w = 235; the table then sends 20 to 0, 128 to 128 and
    // 235 to 255.
    b = m_nPCNoir * b / 100;
    w = 255 - (255 - w) * m_nPCBlanc / 100;
    if (w == b)
        w = b + 1;

    unsigned char* lut = m_pLUT->m_Lut;
    for (int v = 0; v < 256; ++v)
        lut[v] = static_cast<unsigned char>(std::clamp<std::int64_t>((v - b) * 255 / (w - b), 0, 255));

    for (int y = 0; y < hauteur; ++y)
    {
        unsigned char* p = dib.PixelPtrBottomLeft(0, y);
        for (int i = 0; i < 3 * largeur; ++i)
            p[i] = lut[p[i]];
    }
}

void CEgalisationContraste::EtirementLuminance(CDib& dib) const
{
    const int largeur = dib.Width();
    const int hauteur = dib.Height();
    Histogramme h{};
    for (int y = 0; y < hauteur; ++y)
    {
        const unsigned char* p = dib.PixelPtr(0, y);
        for (int x = 0; x < largeur; ++x, p += 3)
            ++h[ycc601::luminance(p[2], p[1], p[0], ycc601::PRECISION_8)];
    }
    const std::int64_t n = static_cast<std::int64_t>(largeur) * hauteur;
    std::int64_t b = pointNoir(h, n / 100);
    std::int64_t w = pointBlanc(h, n / 100);
    // Black and white sit at 16 and 235 on this scale, so the percentages act on the distance from
    // those levels.
    b = m_nPCNoir * (b - 16) / 100 + 16;
    w = 235 - (235 - w) * m_nPCBlanc / 100;
    const std::int64_t B = 16 * b;
    std::int64_t T = 16 * w;
    if (T == B)
        T = B + 1;

    std::vector<int> table(4096);
    // 3504 is 16 x 219, the 12-bit span from 256 to 3760. With B and T at those two ends, the
    // levels between them are unchanged.
    for (int v = 0; v < 4096; ++v)
        table[v] = static_cast<int>(std::clamp<std::int64_t>((v - B) * 3504 / (T - B) + 256, 256, 3760));

    for (int y = 0; y < hauteur; ++y)
    {
        unsigned char* p = dib.PixelPtr(0, y);
        for (int x = 0; x < largeur; ++x, p += 3)
        {
            ycc601::Ycc ycc = ycc601::versYcc(16 * p[2], 16 * p[1], 16 * p[0], ycc601::PRECISION_12);
            // Only Y is replaced; the colour components go back through versRgb as they came.
            ycc.Y = table[ycc.Y];
            const ycc601::Rgb rgb = ycc601::versRgb(ycc, ycc601::PRECISION_12);
            p[0] = ycc601::octetDepuis12(rgb.B);
            p[1] = ycc601::octetDepuis12(rgb.G);
            p[2] = ycc601::octetDepuis12(rgb.R);
        }
    }
}
