/*
 * Carries pictures into the engine's own buffers and has it render them into the caller's 24-bit
 * bitmaps. AjouteImage converts a prescan, appends it to the strip and keeps its buffer for later
 * renderings. LanceRenderPrescan renders from that buffer and stores the correction values used;
 * LanceRenderScan fills a temporary buffer from the scan and renders it with the stored values and
 * the prescan's picture number. Both fills go through Remplit and both renderings through Rendu. A
 * picture's index must mean the same thing in m_Images and in the base class's list.
 */
#include "autobalance/AnalyseEyeTech.h"

#include "AnalyseCommun.h"
#include "EyeTechLibrairie.h"

#include "rasterlib/BitmapInfo.h"
#include "rasterlib/Dib.h"

#include <algorithm>
#include <vector>

namespace
{

bool dimensionsValides(std::uint32_t width, std::uint32_t height)
{
    return width > 0 && height > 0 && width <= CDib::DIMENSION_MAX && height <= CDib::DIMENSION_MAX;
}

// The 24-bit rows of the caller's bitmap, padded to four bytes, must fit its buffer.
bool sortieSuffisante(const ALGImage& out)
{
    // A width of 5 takes 15 bytes padded to 16, so 3 rows need 48. The product is made in 64 bits
    // so that large sizes do not wrap.
    return out.pPixels && std::uint64_t{out.nByteSize} >=
                              static_cast<std::uint64_t>(CDib::ScanBytes(out.nWidth, 24)) * out.nHeight;
}

int portrait(std::uint32_t width, std::uint32_t height)
{
    // A square picture counts as landscape.
    return width < height ? 1 : 0;
}

std::uint32_t code10(std::uint32_t value)
{
    return std::min<std::uint32_t>(value, 1023u);
}

} // namespace

// Allocates an engine buffer and has value write each line of each plane into it. Returns the
// buffer's number, which the caller must release or hand on, or 0 on failure with nothing left
// allocated.
template <class Valeur>
int CAnalyseEyeTech::Remplit(std::uint32_t width, std::uint32_t height, Valeur&& value)
{
    if (!MoteurPret())
        return 0;
    CEyeTechLibrairie& m = *m_pMoteur;
    int longueurLigne = 0;
    int lignesParBloc = 0;
    int nbBlocs = 0;
    const int tampon = m.isAllocateImageBuffer(static_cast<int>(width), static_cast<int>(height),
                                               &longueurLigne, &lignesParBloc, &nbBlocs);
    if (tampon == 0)
        return 0;
    // The engine's layout is checked before anything is written into it.
    const bool geometrie = longueurLigne >= static_cast<int>(width) && lignesParBloc > 0 && nbBlocs > 0 &&
                           std::int64_t{nbBlocs} * lignesParBloc >= 3 * std::int64_t{height};
    // The vector stays empty when the layout is refused, so a negative block count never becomes a
    // huge size. The entries start null so that a block the engine did not supply is noticed
    // below.
    std::vector<unsigned short*> blocs(geometrie ? static_cast<std::size_t>(nbBlocs) : 0, nullptr);
    if (!geometrie || m.isGetMemoryBlocks(tampon, blocs.data()) == 0 ||
        std::find(blocs.begin(), blocs.end(), nullptr) != blocs.end())
    {
        m.isReleaseImageBuffer(tampon);
        return 0;
    }
    // Lines hold the red plane, then the green, then the blue, each height lines of width values.
    for (std::uint32_t plan = 0; plan < CANAUX; ++plan)
    {
        for (std::uint32_t y = 0; y < height; ++y)
        {
            const std::size_t ligne = std::size_t{plan} * height + y;
            unsigned short* destination =
                blocs[ligne / static_cast<std::size_t>(lignesParBloc)] +
                (ligne % static_cast<std::size_t>(lignesParBloc)) * static_cast<std::size_t>(longueurLigne);
            value(plan, std::size_t{y} * width, width, destination);
        }
    }
    return tampon;
}

int CAnalyseEyeTech::RemplitImageEyeTech(const ALGImage& prescan)
{
    // The format, size and pointer are not checked here; AjouteImage does that before calling.
    const auto* mots = static_cast<const std::uint32_t*>(prescan.pPixels);
    const std::uint16_t* tables[3] = {TableCode(0), TableCode(1), TableCode(2)};
    return Remplit(
        prescan.nWidth, prescan.nHeight,
        [&](std::uint32_t plan, std::size_t debut, std::uint32_t largeur, unsigned short* destination)
        {
            const std::uint32_t* ligne = mots + debut;
            const std::uint16_t* table = tables[plan];
            for (std::uint32_t x = 0; x < largeur; ++x)
            {
                const std::uint32_t mot = ligne[x];
                // Blue is taken from the word's low 12 bits and limited to 1023, so that it can't
                // index past the table.
                const std::uint32_t code = plan == 0   ? alg::packedRed(mot)
                                           : plan == 1 ? alg::packedGreen(mot)
                                                       : code10(mot & 0xFFF);
                destination[x] = table[code];
            }
        });
}

int CAnalyseEyeTech::RemplitImageEyeTechPlans(const ALGImage& scan)
{
    // Unlike the prescan version, checks the format, pointer and dimensions itself; 0 means
    // refused, as in Remplit.
    if (scan.dwFormat != ALG_FORMAT_PLANAR16 || !scan.pPixels ||
        !dimensionsValides(scan.nWidth, scan.nHeight))
        return 0;
    const auto* echantillons = static_cast<const std::uint16_t*>(scan.pPixels);
    const std::size_t taillePlan = std::size_t{scan.nWidth} * scan.nHeight;
    return Remplit(
        scan.nWidth, scan.nHeight,
        [&](std::uint32_t plan, std::size_t debut, std::uint32_t largeur, unsigned short* destination)
        {
            // The planes follow each other without gaps. A red sample of 2000 becomes code 500,
            // whose entry is 4 x 2833 = 11332.
            const std::uint16_t* ligne = echantillons + plan * taillePlan + debut;
            const std::uint16_t* table = TableCode(static_cast<int>(plan));
            // 12-bit samples; a larger one reads the last entry rather than past the table.
            for (std::uint32_t x = 0; x < largeur; ++x)
                destination[x] = table[code10(ligne[x] >> 2u)];
        });
}

bool CAnalyseEyeTech::LibereImageEyeTech(int buffer)
{
    return MoteurPret() && m_pMoteur->isReleaseImageBuffer(buffer) != 0;
}

bool CAnalyseEyeTech::AjouteImage(ALGImage* image, [[maybe_unused]] const SParamAjoutephoto* param)
{
    if (!image || image->dwFormat != ALG_FORMAT_PACKED30 || !image->pPixels ||
        !dimensionsValides(image->nWidth, image->nHeight) || !MoteurPret())
        return false;
    // The byte size is required here, at four bytes a pixel, whereas LanceRenderScan checks a
    // scan's size only when its flag announces one.
    if (image->nByteSize < std::uint64_t{image->nWidth} * image->nHeight * 4)
        return false;
    const int tampon = RemplitImageEyeTech(*image);
    if (tampon == 0)
        return false;
    const int numero = m_pMoteur->isAppendImage(tampon);
    if (numero == 0)
    {
        // No list entry will refer to the buffer, so it has to be given back here.
        m_pMoteur->isReleaseImageBuffer(tampon);
        return false;
    }
    // The buffer stays allocated because LanceRenderPrescan renders from it. Adding to both lists
    // in the same call is what lets one index serve for both.
    m_Images.push_back({tampon, numero, image->nWidth, image->nHeight});
    AjouteImageListe();
    return true;
}

bool CAnalyseEyeTech::Rendu(int buffer, int number, std::uint32_t width, std::uint32_t height, ALGImage& out,
                            const SParamRenderPrescan& values)
{
    // Expects a loaded engine and an output already checked for size. The header describes the
    // caller's bitmap, and its positive height marks the rows as bottom-up, which is why the
    // engine's top-down result is mirrored afterwards.
    BITMAPINFO entete{};
    entete.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    entete.bmiHeader.biWidth = static_cast<LONG>(out.nWidth);
    entete.bmiHeader.biHeight = static_cast<LONG>(out.nHeight);
    entete.bmiHeader.biPlanes = 1;
    entete.bmiHeader.biBitCount = 24;
    entete.bmiHeader.biCompression = BI_RGB;
    entete.bmiHeader.biSizeImage = out.nByteSize;
    CDib rendu(&entete, static_cast<unsigned char*>(out.pPixels));
    const double* v = values.Valeurs;
    // The orientation comes from the source picture's size, and the five correction values are
    // passed in their stored order.
    if (m_pMoteur->isRenderImage(portrait(width, height), buffer, number, rendu.GetBits(), v[0], v[1], v[2],
                                 v[3], v[4]) == 0)
        return false;
    // The engine writes top-down red, green, blue; a bitmap holds bottom-up blue, green, red.
    rendu.MirroirHorizSwitchPlane(2, 0);
    return true;
}

bool CAnalyseEyeTech::LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out)
{
    if (!out || !param || index < 0 || index >= Donne_NombreImages() || !MoteurPret())
        return false;
    const SImageEyeTech& image = m_Images[static_cast<std::size_t>(index)];
    // The bitmap must have exactly the prescan's dimensions; nothing is scaled.
    if (out->nWidth != image.Largeur || out->nHeight != image.Hauteur || !sortieSuffisante(*out))
        return false;
    // The values are stored before rendering, so a later scan uses them even if this rendering
    // fails.
    SParamRenderPrescan* entree = ImageListe(index);
    if (!entree)
        return false;
    *entree = *param;
    return Rendu(image.Tampon, image.Numero, image.Largeur, image.Hauteur, *out, *param);
}

bool CAnalyseEyeTech::LanceRenderScan(int index, ALGImage* scan,
                                      [[maybe_unused]] const SParamRenderScan* param, ALGImage* out,
                                      [[maybe_unused]] SParamSortieRenderScan* output)
{
    if (!out || !scan || out->dwFormat != ALG_FORMAT_BITMAP8 || scan->dwFormat != ALG_FORMAT_PLANAR16 ||
        out->nChannels != CANAUX || scan->nChannels != CANAUX || out->nWidth != scan->nWidth ||
        out->nHeight != scan->nHeight || index < 0 || index >= Donne_NombreImages() || !MoteurPret())
        return false;
    // Three planes of two bytes a sample: 1000 x 1500 pixels need 9,000,000 bytes.
    const std::uint64_t octetsScan = std::uint64_t{scan->nWidth} * scan->nHeight * 2 * CANAUX;
    if (!sortieSuffisante(*out) || ((scan->dwFlags & ALG_HAS_BYTE_SIZE) && scan->nByteSize < octetsScan))
        return false;
    // The corrections come from the values stored for this index, not from param, so a prescan
    // rendering has to come first for its corrections to reach the scan.
    const SParamRenderPrescan* valeurs = ImageListe(index);
    if (!valeurs)
        return false;
    // Filled only once the other checks have passed, so the earlier returns have no buffer to
    // release.
    const int tampon = RemplitImageEyeTechPlans(*scan);
    if (tampon == 0)
        return false;
    // The number ties the scan to its analysed prescan, while the pixels come from the temporary
    // buffer; the two sizes may differ.
    const SImageEyeTech& image = m_Images[static_cast<std::size_t>(index)];
    if (!Rendu(tampon, image.Numero, scan->nWidth, scan->nHeight, *out, *valeurs))
    {
        m_pMoteur->isReleaseImageBuffer(tampon);
        return false;
    }
    // A failed release makes the call return false even though the bitmap has been rendered.
    return m_pMoteur->isReleaseImageBuffer(tampon) != 0;
}
