#include "autobalance/AnalyseAE.h"

#include "AnalyseCommun.h"

#include "rasterlib/BitmapInfo.h"
#include "rasterlib/Dib.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{

bool formatRendu(const ALGImage& image)
{
    return image.dwFormat == ALG_FORMAT_BITMAP8 && image.nChannels == CANAUX && image.pPixels;
}

bool formatScan(const ALGImage& image)
{
    return image.dwFormat == ALG_FORMAT_PLANAR16 && image.nChannels == CANAUX && image.pPixels;
}

// A scan that announces its byte size must hold its three planes.
bool scanComplet(const ALGImage& scan)
{
    const std::uint64_t octets = std::uint64_t{scan.nWidth} * scan.nHeight * 2 * CANAUX;
    return !(scan.dwFlags & ALG_HAS_BYTE_SIZE) || scan.nByteSize >= octets;
}

std::uint32_t code10Echantillon(std::uint16_t sample)
{
    return std::min<std::uint32_t>(sample >> 2, 1023u);
}

bool tablesVides(const CAnalyseAE::SPhotoAE& photo)
{
    const unsigned char* debut = &photo.Tables[0][0];
    return std::all_of(debut, debut + sizeof photo.Tables, [](unsigned char o) { return o == 0; });
}

} // namespace

bool CAnalyseAE::LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                                 [[maybe_unused]] SParamSortieRenderScan* output)
{
    SPhotoAE* photo = Photo(index);
    if (!photo || !out || !scan || !formatRendu(*out) || !formatScan(*scan) || out->nWidth != scan->nWidth ||
        out->nHeight != scan->nHeight || out->nWidth == 0 || out->nHeight == 0 || !scanComplet(*scan) ||
        out->nWidth > CDib::DIMENSION_MAX || out->nHeight > CDib::DIMENSION_MAX)
        return false;
    const std::uint32_t largeur = out->nWidth;
    const std::uint32_t hauteur = out->nHeight;
    // The bitmap is laid over the caller's buffer: it must hold every 24-bit row.
    if (std::uint64_t{out->nByteSize} < static_cast<std::uint64_t>(CDib::ScanBytes(largeur, 24)) * hauteur)
        return false;
    // Tables never filled (by a prescan rendering or by the caller through the photo's data)
    // would render black: a host that scans without rendering the prescan first gets the
    // analysed picture; a photo never analysed has nothing to render through and is refused.
    if (tablesVides(*photo) && !RempliTablesDeLAnalyse(*photo))
        return false;

    BITMAPINFO entete{};
    entete.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    entete.bmiHeader.biWidth = static_cast<LONG>(largeur);
    entete.bmiHeader.biHeight = static_cast<LONG>(hauteur);
    entete.bmiHeader.biPlanes = 1;
    entete.bmiHeader.biBitCount = 24;
    entete.bmiHeader.biCompression = BI_RGB;
    entete.bmiHeader.biSizeImage = out->nByteSize;
    CDib rendu(&entete, static_cast<unsigned char*>(out->pPixels));

    const std::size_t plan = std::size_t{largeur} * hauteur;
    std::uint16_t* rouge = static_cast<std::uint16_t*>(scan->pPixels);
    std::uint16_t* vert = rouge + plan;
    std::uint16_t* bleu = vert + plan;
    if (EstPositif())
    {
        const std::uint16_t* table = m_Calculateur.TranspositionSystemeNega();
        for (std::size_t i = 0; i < plan; ++i)
        {
            rouge[i] = static_cast<std::uint16_t>(4 * table[code10Echantillon(rouge[i])]);
            vert[i] = static_cast<std::uint16_t>(4 * table[code10Echantillon(vert[i])]);
            bleu[i] = static_cast<std::uint16_t>(4 * table[code10Echantillon(bleu[i])]);
        }
    }

    // Working tables read by the sample's top 14 bits, so the pixel loop needs no bound test:
    // codes past 1023 read the last entry.
    constexpr std::size_t NB_INDICES = 1u << 14;
    std::vector<unsigned char> travail(3 * NB_INDICES);
    for (int c = 0; c < 3; ++c)
    {
        for (std::size_t i = 0; i < NB_INDICES; ++i)
        {
            const int code = static_cast<int>(std::min<std::size_t>(i, TAILLE_TABLE - 1));
            travail[c * NB_INDICES + i] = photo->Tables[c][std::min(4 * code / 3, TAILLE_TABLE - 1)];
        }
    }
    const unsigned char* tableRouge = travail.data();
    const unsigned char* tableVerte = tableRouge + NB_INDICES;
    const unsigned char* tableBleue = tableVerte + NB_INDICES;

    const bool parLeHaut = (param && param->Option1 != 0) != (m_Document == analyse::DOC_APS);
    for (std::uint32_t r = 0; r < hauteur; ++r)
    {
        const int ligne = static_cast<int>(parLeHaut ? hauteur - 1 - r : r);
        unsigned char* p = rendu.PixelPtr(0, ligne);
        const std::size_t debut = std::size_t{r} * largeur;
        const std::uint16_t* lr = rouge + debut;
        const std::uint16_t* lv = vert + debut;
        const std::uint16_t* lb = bleu + debut;
        for (std::uint32_t x = 0; x < largeur; ++x, p += 3)
        {
            // Read everything before writing: the bytes written may not alias the samples.
            const unsigned char b = tableBleue[lb[x] >> 2];
            const unsigned char v = tableVerte[lv[x] >> 2];
            const unsigned char r = tableRouge[lr[x] >> 2];
            p[0] = b;
            p[1] = v;
            p[2] = r;
        }
    }
    return true;
}
