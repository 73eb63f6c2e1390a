#include "scanner/MoyenneLignesCCD.h"

#include <new>
#include <vector>

#include "runtime/Tracer.h"
#include "scanner/BufferOctets.h"
#include "scanner/LissageGlissant.h"

namespace
{

constexpr const char* ORIGINE = "ScanCalib";

} // namespace

bool CMoyenneLignesCCD::Alloue(int nbPixels)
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
        m_pValeurs.reset(new (std::nothrow) std::uint32_t[static_cast<std::size_t>(nbPixels) * 3]());
        if (m_pValeurs)
            return true;
        raison = "can't allocate m_pValeurs";
    }
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CMoyenneLignesCCD.Alloue(%d) failed : %s)",
               nbPixels, raison);
    return false;
}

bool CMoyenneLignesCCD::CalculeMoyenne(int nbPixels, const CBufferOctets* buffer, int lignesIgnorees)
{
    const std::uint32_t* mots = reinterpret_cast<const std::uint32_t*>(CBufferOctets::Donne_Donnees(buffer));
    const std::int64_t nbLignes = nbPixels > 0 ? CBufferOctets::Donne_Taille(buffer) / 4 / nbPixels : 0;
    // Too short a buffer would leave nothing to divide by.
    if (nbPixels > 0 && (lignesIgnorees < 0 || nbLignes <= lignesIgnorees))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "CMoyenneLignesCCD.CalculeMoyenne(%d) failed : %lld lines, %d to skip", nbPixels,
                   static_cast<long long>(nbLignes), lignesIgnorees);
        return false;
    }
    if (!Alloue(nbPixels))
        return false;

    std::vector<std::uint64_t> sommes(static_cast<std::size_t>(nbPixels) * 3, 0);
    for (std::int64_t ligne = lignesIgnorees; ligne < nbLignes; ++ligne)
    {
        const std::uint32_t* mot = mots + ligne * nbPixels;
        for (int j = 0; j < nbPixels; ++j)
        {
            sommes[3 * j] += mot[j] >> 22;
            sommes[3 * j + 1] += (mot[j] >> 12) & 0x3FF;
            sommes[3 * j + 2] += mot[j] & 0xFFF;
        }
    }
    const std::uint64_t diviseur = static_cast<std::uint64_t>(nbLignes - lignesIgnorees);
    for (std::size_t i = 0; i < sommes.size(); ++i)
        m_pValeurs[i] = static_cast<std::uint32_t>(sommes[i] / diviseur);
    return true;
}

bool CMoyenneLignesCCD::Lisse(const CMoyenneLignesCCD& source, int fenetre)
{
    if (!Alloue(source.m_NbPixels))
        return false;
    LisseGlissant(source.m_pValeurs.get(), m_pValeurs.get(), m_NbPixels, 3, fenetre);
    return true;
}

std::uint32_t CMoyenneLignesCCD::Donne_Valeur(int pixel, int canal) const
{
    if (pixel < 0 || pixel >= m_NbPixels || canal < 0 || canal > 2 || !m_pValeurs)
        return 0;
    return m_pValeurs[3 * pixel + canal];
}
