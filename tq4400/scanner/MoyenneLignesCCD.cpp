/*
 * Averages packed 32-bit CCD words column by column into three values per pixel, stored
 * interleaved at 3 * pixel + channel. CalculeMoyenne and Lisse both go through Alloue, which is
 * given the count and the array to set, and stop with false before writing a value when it fails.
 */
#include "scanner/MoyenneLignesCCD.h"

#include <vector>

#include "scanner/BufferOctets.h"
#include "scanner/ValeursParPixel.h"

bool CMoyenneLignesCCD::Alloue(int nbPixels)
{
    return AlloueValeursPixels("CMoyenneLignesCCD", nbPixels, 3, m_NbPixels, m_pValeurs);
}

bool CMoyenneLignesCCD::CalculeMoyenne(int nbPixels, const CBufferOctets* buffer, int lignesIgnorees)
{
    const std::uint32_t* mots = reinterpret_cast<const std::uint32_t*>(CBufferOctets::Donne_Donnees(buffer));
    std::int64_t nbLignes = 0;
    if (!LignesRestantes("CMoyenneLignesCCD", "CalculeMoyenne", nbPixels, CBufferOctets::Donne_Taille(buffer),
                         4 * static_cast<std::int64_t>(nbPixels), lignesIgnorees, nbLignes) ||
        !Alloue(nbPixels))
        return false;

    // 12-bit codes could overflow a 32-bit sum after about a million lines, hence 64 bits.
    std::vector<std::uint64_t> sommes(static_cast<std::size_t>(nbPixels) * 3, 0);
    for (std::int64_t ligne = lignesIgnorees; ligne < nbLignes; ++ligne)
    {
        const std::uint32_t* mot = mots + ligne * nbPixels;
        for (int j = 0; j < nbPixels; ++j)
        {
            // Word 0x00401005 adds 1, 1 and 5 to its pixel's three sums.
            sommes[3 * j] += mot[j] >> 22;
            sommes[3 * j + 1] += (mot[j] >> 12) & 0x3FF;
            sommes[3 * j + 2] += mot[j] & 0xFFF;
        }
    }
    // nbLignes includes the skipped lines: 10 lines with 2 skipped divide by 8, and the fraction
    // is dropped.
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
