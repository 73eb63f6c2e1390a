#include "scanner/MoyenneLignesCCDIR.h"

#include <algorithm>
#include <new>
#include <vector>

#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "scanner/LissageGlissant.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalib";

} // namespace

bool CMoyenneLignesCCDIR::Alloue(int nbPixels)
{
    const char* raison = nullptr;
    if (nbPixels <= 0)
        raison = "NbPixels == 0";
    else if (m_NbPixels != 0)
        raison = "m_NbPixels != 0";
    else if (m_pValeurs)
        raison = "m_pValeurs != NULL";
    if (!raison)
    {
        m_NbPixels = nbPixels;
        m_pValeurs.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(nbPixels)]());
        if (m_pValeurs)
            return true;
        raison = "can't allocate m_pValeurs";
    }
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CMoyenneLignesCCDIR.Alloue(%d) failed : %s)",
               nbPixels, raison);
    return false;
}

bool CMoyenneLignesCCDIR::Moyenne(int nbPixels, const CBufferOctets* buffer, int lignesIgnorees)
{
    const std::uint8_t* octets = CBufferOctets::Donne_Donnees(buffer);
    const std::int64_t nbLignes = nbPixels > 0 ? CBufferOctets::Donne_Taille(buffer) / nbPixels : 0;
    // No line left after the skip would leave nothing to divide by.
    if (nbPixels > 0 && (lignesIgnorees < 0 || nbLignes <= lignesIgnorees))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "CMoyenneLignesCCDIR.Moyenne(%d) failed : %lld lines, %d to skip", nbPixels,
                   static_cast<long long>(nbLignes), lignesIgnorees);
        return false;
    }
    if (!Alloue(nbPixels))
        return false;

    std::vector<std::uint64_t> sommes(static_cast<std::size_t>(nbPixels), 0);
    for (std::int64_t ligne = lignesIgnorees; ligne < nbLignes; ++ligne)
    {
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
    if (!source.m_pValeurs)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "CMoyenneLignesCCDIR.Lisse(%d) failed : no values", fenetre);
        return false;
    }
    if (!Alloue(source.m_NbPixels))
        return false;
    LisseGlissant(source.m_pValeurs.get(), m_pValeurs.get(), m_NbPixels, 1, fenetre);
    return true;
}

void CMoyenneLignesCCDIR::Remplit(std::uint32_t valeur)
{
    if (m_pValeurs)
        std::fill_n(m_pValeurs.get(), m_NbPixels, valeur);
}

std::uint32_t CMoyenneLignesCCDIR::Donne_Valeur(int pixel) const
{
    if (pixel < 0 || pixel >= m_NbPixels || !m_pValeurs)
        return 0;
    return m_pValeurs[pixel];
}
