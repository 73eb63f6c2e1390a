/*
 * Averages 8-bit lines column by column into one value per pixel, or takes smoothed values from
 * another object. Moyenne and Lisse both get their array through Alloue before filling it.
 * Releasing the values leaves the pixel count in place, so Donne_Valeur tests the pointer as well
 * as the range.
 */
#include "scanner/MoyenneLignesCCDIR.h"

#include <algorithm>
#include <vector>

#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "scanner/ValeursParPixel.h"

namespace
{

constexpr const char* CLASSE = "CMoyenneLignesCCDIR";

} // namespace

bool CMoyenneLignesCCDIR::Alloue(int nbPixels)
{
    return AlloueValeursPixels(CLASSE, nbPixels, 1, m_NbPixels, m_pValeurs);
}

bool CMoyenneLignesCCDIR::Moyenne(int nbPixels, const CBufferOctets* buffer, int lignesIgnorees)
{
    const std::uint8_t* octets = CBufferOctets::Donne_Donnees(buffer);
    std::int64_t nbLignes = 0;
    if (!LignesRestantes(CLASSE, "Moyenne", nbPixels, CBufferOctets::Donne_Taille(buffer), nbPixels,
                         lignesIgnorees, nbLignes) ||
        !Alloue(nbPixels))
        return false;

    std::vector<std::uint64_t> sommes(static_cast<std::size_t>(nbPixels), 0);
    for (std::int64_t ligne = lignesIgnorees; ligne < nbLignes; ++ligne)
    {
        // Lines follow each other without padding, so line n starts n * nbPixels bytes into the
        // buffer.
        const std::uint8_t* pixel = octets + ligne * nbPixels;
        for (int j = 0; j < nbPixels; ++j)
            sommes[j] += pixel[j];
    }
    const std::uint64_t diviseur = static_cast<std::uint64_t>(nbLignes - lignesIgnorees);
    for (int j = 0; j < nbPixels; ++j)
        m_pValeurs[j] = static_cast<std::uint32_t>(sommes[j] / diviseur);
    return true;
}

bool CMoyenneLignesCCDIR::Lisse(const CMoyenneLignesCCDIR& source, int fenetre)
{
    // A released source still has its pixel count, so only the pointer shows that there is nothing
    // to smooth.
    if (!source.m_pValeurs)
    {
        TraceError(GetTracer(), "ScanCalib", __FILE__, __LINE__, "%s.Lisse(%d) failed : no values", CLASSE,
                   fenetre);
        return false;
    }
    if (!Alloue(source.m_NbPixels))
        return false;
    LisseGlissant(source.m_pValeurs.get(), m_pValeurs.get(), m_NbPixels, 1, fenetre);
    return true;
}

void CMoyenneLignesCCDIR::Remplit(std::uint32_t valeur)
{
    // Overwrites an array that already exists; without one the call does nothing, so Alloue,
    // Moyenne or Lisse must come first.
    if (m_pValeurs)
        std::fill_n(m_pValeurs.get(), m_NbPixels, valeur);
}

std::uint32_t CMoyenneLignesCCDIR::Donne_Valeur(int pixel) const
{
    if (pixel < 0 || pixel >= m_NbPixels || !m_pValeurs)
        return 0;
    return m_pValeurs[pixel];
}
