/*
 * Acquires a fixed block of CCD lines in colour or infrared, corrects each pixel and hands the
 * lines to an averaging object. Both acquisitions take the same path: resolution code to driver
 * mask, acquisition into a local buffer, correction in place, optional pictures, then the mean.
 * The correction comes first, so pictures and mean show the same levels. Colour loses the black
 * level of its column, while infrared is multiplied by the factor of its column. Leading lines to
 * ignore are left out of the returned picture and their number is passed on to the averaging.
 */
#include "diag/Diagnostic.h"

#include "acquisition/tq4400util.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "scanner/GestionDonnees.h"
#include "scanner/MoyenneLignesCCD.h"
#include "scanner/MoyenneLignesCCDIR.h"
#include "scanner/ResultatCalibration.h"
#include "scanner/ScannerTq4400.h"

#include "platform/paths.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int CANAL_COULEUR = 0;
constexpr int CANAL_IR = 1;
// Fixed-point 1.0 of the compensation factors: 768 stands for 1.5.
constexpr std::uint32_t FACTEUR_UN = 512;

// Debug bitmaps go to the data root under their own names.
std::string CheminDebug(const std::string& nom)
{
    return platform::join_path(platform::data_root().string(), nom);
}

// Resolution codes 1 high scan, 2 middle scan, 3 high prescan, 4 middle prescan as the driver's masks.
int MasqueDepuisCode(int resolution)
{
    // Codes 1, 2, 3 and 4 give masks 1, 2, 4 and 8. Another code gives 0, which both acquisitions
    // refuse before they call the driver.
    return resolution >= 1 && resolution <= 4 ? 1 << (resolution - 1) : 0;
}

void TraceEchecAcquisition(int canal, int resolution, int nbLignes, const ResultatCalibration& parametres,
                           const int* pixels, const TamponAcquisition& tampon)
{
    TraceError(GetTracer(), "ScanCalib", __FILE__, __LINE__, "AcquisitionFixe(%d,%d,%d,%p,%p,%p) échec)",
               canal, resolution, nbLignes, static_cast<const void*>(&parametres),
               static_cast<const void*>(pixels), static_cast<const void*>(tampon.data()));
}

// The kept lines (from the leading ones to the last) as a picture, the last line at the top row.
template <class Pixel> CDib ImageLignesRetenues(int pixels, int lignes, int ignorees, int bits, Pixel pixel)
{
    const int hauteur = lignes - ignorees;
    if (hauteur <= 0 || pixels <= 0)
        return CDib();
    CDib image(pixels, hauteur, bits);
    if (!image.GetBits())
        return CDib();
    for (int k = ignorees; k < lignes; ++k)
        for (int x = 0; x < pixels; ++x)
            pixel(image.PixelPtr(x, lignes - k - 1), k, x);
    return image;
}

} // namespace

// Subtracts a packed black word from a packed pixel word: 10-bit fields at bits 22 and 12, and a
// 12-bit field at bit 0.
std::uint32_t CDiagnostic::SoustraitNoir(std::uint32_t valeur, std::uint32_t noir)
{
    std::uint32_t resultat = 0;
    // Each field on its own: a field at or below its black is 0, nothing borrowed from its neighbour.
    for (const auto& [decalage, masque] :
         {std::pair{22u, 0x3FFu}, std::pair{12u, 0x3FFu}, std::pair{0u, 0xFFFu}})
    {
        const std::uint32_t v = (valeur >> decalage) & masque;
        const std::uint32_t n = (noir >> decalage) & masque;
        // A low field of 0x010 with black 0x020 gives 0; subtracting the whole words would have
        // borrowed from the field at bit 12.
        resultat |= (v > n ? v - n : 0u) << decalage;
    }
    return resultat;
}

std::uint8_t CDiagnostic::CompenseIR(std::uint8_t valeur, std::uint16_t facteur)
{
    // Widened to 32 bits for the product, then capped: with factor 768 a level of 100 gives 150,
    // and 200 gives 300, held at 255 rather than wrapping to 44.
    return static_cast<std::uint8_t>(
        std::min<std::uint32_t>(255u, std::uint32_t{valeur} * facteur / FACTEUR_UN));
}

bool CDiagnostic::AcquisitionMoyenneLignesCCDRGB(int resolution, int nbLignes, int lignesIgnorees,
                                                 const ResultatCalibration& parametres, int set,
                                                 CMoyenneLignesCCD& moyenne, bool debug, CDib* image)
{
    const int masque = MasqueDepuisCode(resolution);
    // A count of 0 or less after the acquisition is treated as a failure, since the line count
    // below divides by it.
    int pixels = 0;
    TamponAcquisition tampon;
    if (!m_pScanner || masque == 0 ||
        !m_pScanner->AcquisitionFixe(CANAL_COULEUR, masque, nbLignes, parametres, set, &pixels, tampon,
                                     false) ||
        pixels <= 0)
    {
        TraceEchecAcquisition(CANAL_COULEUR, resolution, nbLignes, parametres, &pixels, tampon);
        return false;
    }
    // The driver reads whole blocks: only the asked lines it delivered are used.
    const int lignes =
        std::min(nbLignes, static_cast<int>(tampon.size() / (4 * static_cast<std::size_t>(pixels))));
    // A pixel is one 32-bit word, hence the 4 in the line count: 48000 bytes at 1000 pixels hold
    // 12 lines, and with 10 asked 10 are used.
    auto* valeurs = reinterpret_cast<std::uint32_t*>(tampon.data());
    // Without a black table the raw levels are kept and averaged as they are.
    const SNiveauNoir* noirs = m_pScanner->Donne_GestionDonnees()->Donne_TableNiveauxNoir(masque);
    if (noirs)
        for (int ligne = 0; ligne < lignes; ++ligne)
        {
            // The black table is a ring of one entry per column.
            const SNiveauNoir* noir = noirs;
            // Each line starts again at the head of the ring. A ring shorter than the line wraps
            // round, and a broken link ends the correction of that line.
            for (int x = 0; x < pixels && noir; ++x, noir = noir->pSuivant)
            {
                std::uint32_t& v =
                    valeurs[static_cast<std::size_t>(ligne) * static_cast<std::size_t>(pixels) +
                            static_cast<std::size_t>(x)];
                v = SoustraitNoir(v, noir->dwValeur);
            }
        }
    CBufferOctets buffer;
    // The wrapper is given the memory of tampon, so tampon must outlive its use; both ways out
    // from here call Libere(false) first.
    buffer.Affecte(
        static_cast<std::uint32_t>(static_cast<std::size_t>(lignes) * static_cast<std::size_t>(pixels) * 4),
        tampon.data());
    if (debug)
        CreeDib24DepuisBuffer(
            &buffer, pixels, lignes,
            CheminDebug(FormateTexte("MoyenneLignesRGB-r%d-p%d-s%d.bmp", resolution, pixels, set)), true);
    if (image)
    {
        *image = ImageLignesRetenues(
            pixels, lignes, lignesIgnorees, 24,
            [&](unsigned char* p, int k, int x)
            {
                const std::uint32_t v =
                    valeurs[static_cast<std::size_t>(k) * static_cast<std::size_t>(pixels) +
                            static_cast<std::size_t>(x)];
                // The picture keeps eight bits of each field, in the blue, green, red order of a
                // 24-bit DIB: a middle field of 512 gives 128.
                p[0] = static_cast<unsigned char>((v >> 2) & 0xFF);
                p[1] = static_cast<unsigned char>((v >> 14) & 0xFF);
                p[2] = static_cast<unsigned char>((v >> 24) & 0xFF);
            });
        if (debug && image->GetBits())
            GardeBmp(CheminDebug(
                         FormateTexte("MoyenneLignesRGBRetenu-r%d-p%d-s%d-dib.bmp", resolution, pixels, set)),
                     *image);
    }
    if (!moyenne.CalculeMoyenne(pixels, &buffer, lignesIgnorees))
    {
        TraceError(GetTracer(), "ScanCalib", __FILE__, __LINE__,
                   "CalculeMoyenne(%d,%d,%d): no line to average", pixels, lignes, lignesIgnorees);
        buffer.Libere(false);
        return false;
    }
    buffer.Libere(false);
    return true;
}

bool CDiagnostic::AcquisitionMoyenneLignesCCDIR(int resolution, int nbLignes, int lignesIgnorees,
                                                const ResultatCalibration& parametres, int set,
                                                CMoyenneLignesCCDIR& moyenne, bool debug, CDib* image)
{
    const int masque = MasqueDepuisCode(resolution);
    int pixels = 0;
    TamponAcquisition tampon;
    if (!m_pScanner || masque == 0 ||
        !m_pScanner->AcquisitionFixe(CANAL_IR, masque, nbLignes, parametres, set, &pixels, tampon, false) ||
        pixels <= 0)
    {
        TraceEchecAcquisition(CANAL_IR, resolution, nbLignes, parametres, &pixels, tampon);
        return false;
    }
    // Infrared has one byte per pixel: 12000 bytes at 1000 pixels make 12 lines.
    const int lignes = static_cast<int>(tampon.size() / static_cast<std::size_t>(pixels));
    // Without a table for the resolution the line keeps its levels (factor 1).
    const std::uint16_t* facteurs = m_pScanner->Donne_GestionDonnees()->Donne_TableCompensation16(masque);
    for (int ligne = 0; ligne < lignes; ++ligne)
        for (int x = 0; x < pixels; ++x)
        {
            std::uint8_t& v = tampon[static_cast<std::size_t>(ligne) * static_cast<std::size_t>(pixels) +
                                     static_cast<std::size_t>(x)];
            // Columns past the end of the table get factor 512, which leaves the level unchanged
            // and keeps the index within the table.
            const std::uint16_t facteur = facteurs && x < CGestionDonnees::NB_PIXELS_TABLE
                                              ? facteurs[x]
                                              : static_cast<std::uint16_t>(FACTEUR_UN);
            v = CompenseIR(v, facteur);
        }
    const auto octet = [&](unsigned char* p, int k, int x)
    {
        *p = tampon[static_cast<std::size_t>(k) * static_cast<std::size_t>(pixels) +
                    static_cast<std::size_t>(x)];
    };
    if (debug)
    {
        // No line is ignored here, so the debug picture shows the leading ones too.
        CDib toutes = ImageLignesRetenues(pixels, lignes, 0, 8, octet);
        if (toutes.GetBits())
            GardeBmp(CheminDebug(FormateTexte("MoyenneLignesIR-r%d-p%d-s%d.bmp", resolution, pixels, set)),
                     toutes);
    }
    if (image)
    {
        *image = ImageLignesRetenues(pixels, lignes, lignesIgnorees, 8, octet);
        if (debug && image->GetBits())
            GardeBmp(CheminDebug(
                         FormateTexte("MoyenneLignesIRRetenu-r%d-p%d-s%d-dib.bmp", resolution, pixels, set)),
                     *image);
    }
    CBufferOctets buffer;
    buffer.Affecte(static_cast<std::uint32_t>(tampon.size()), tampon.data());
    const bool moyenneFaite = moyenne.Moyenne(pixels, &buffer, lignesIgnorees);
    // Released before the result is tested, so the failing and the good way out are both covered.
    buffer.Libere(false);
    if (!moyenneFaite)
    {
        TraceError(GetTracer(), "ScanCalib", __FILE__, __LINE__, "Moyenne(%d,%d,%d): no line to average",
                   pixels, lignes, lignesIgnorees);
        return false;
    }
    return true;
}
