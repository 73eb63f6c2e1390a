/*
 * Finds a low threshold per colour channel from histograms of the part of a strip that holds the
 * frames, and can mark the pixels under them. Calcule adds to the histograms without clearing
 * them, so Raz must come before it is used on another image. Marque relies on the band and
 * thresholds left by Calcule, and it overwrites pixels, so measuring has to come first.
 */
#include "acquisition/CalculDMin.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "acquisition/tq4400util.h"
#include "fseg/ParamDecoup.h"
#include "scanner/DossierDebug.h"

CCalculDMin::CCalculDMin(CScannerTq4400* scanner) : m_pScanner(scanner)
{
    Raz();
}

void CCalculDMin::Raz()
{
    for (auto& histogramme : m_Histogrammes)
        histogramme.fill(0);
    m_nPremiereLigne = 0;
    m_nLigneFin = 0;
    m_nNbPixels = 0;
    m_Seuils = {0, 0, 0};
}

bool CCalculDMin::Calcule(const SDescripteurImage& image, const std::vector<SDescripteurImage>& cadres,
                          const ParamDecoup& decoupage)
{
    if (!cadres.empty() && image.pPixels && image.nLargeur > 0 && image.dwHauteur > 0)
    {
        // Made signed before the subtraction, so a frame starting at 10 with a margin of 30 gives
        // -20, which the clamp brings to 0.
        const std::int32_t marge = static_cast<std::int32_t>(decoupage.dwTailleIntervue);
        // The first and last frames bound the band, so cadres must be in order along the strip.
        m_nPremiereLigne = std::clamp(cadres.front().nDebut - marge, 0, image.dwHauteur);
        m_nLigneFin = std::clamp(cadres.back().nFin + marge, m_nPremiereLigne, image.dwHauteur);
        m_nNbPixels = (m_nLigneFin - m_nPremiereLigne) * image.nLargeur;
        const std::uint32_t* mot =
            image.pPixels + static_cast<std::size_t>(m_nPremiereLigne) * image.nLargeur;
        const std::uint32_t* fin = image.pPixels + static_cast<std::size_t>(m_nLigneFin) * image.nLargeur;
        for (; mot < fin; ++mot)
        {
            ++m_Histogrammes[0][*mot >> 22];
            ++m_Histogrammes[1][(*mot >> 12) & 0x3FF];
            // The third channel has 12 bits, so values above 1023 are counted in the last level
            // instead of running past the array.
            ++m_Histogrammes[2][std::min<std::uint32_t>(*mot & 0xFFF, NB_NIVEAUX - 1)];
        }
    }
    // Two percent, rounded down: 1,000,000 pixels give 20,000. Below 50 pixels the target is 0,
    // level 0 reaches it at once, and Calcule returns false.
    const std::uint64_t cible = static_cast<std::uint64_t>(std::max(m_nNbPixels, 0)) * 2 / 100;
    for (std::size_t canal = 0; canal < 3; ++canal)
    {
        m_Seuils[canal] = 0;
        std::uint64_t somme = 0;
        for (int niveau = 0; niveau < NB_NIVEAUX; ++niveau)
        {
            somme += m_Histogrammes[canal][static_cast<std::size_t>(niveau)];
            if (somme >= cible)
            {
                m_Seuils[canal] = niveau;
                break;
            }
        }
    }
    return m_Seuils[0] != 0 && m_Seuils[1] != 0 && m_Seuils[2] != 0;
}

void CCalculDMin::Marque(SDescripteurImage& image) const
{
    // The driver's debug output goes to the scanner object's debug folder, as every other prescan debug
    // file does; a file that cannot be created there is skipped.
    const std::string dossier = DossierDebug();
    if (image.pPixels && image.nLargeur > 0)
    {
        // The image may be shorter than the one measured, so the band is cut to its height.
        const std::int32_t fin = std::min(m_nLigneFin, image.dwHauteur);
        std::uint32_t* mot =
            image.pPixels + static_cast<std::size_t>(std::max(m_nPremiereLigne, 0)) * image.nLargeur;
        std::uint32_t* dernier = image.pPixels + static_cast<std::size_t>(std::max(fin, 0)) * image.nLargeur;
        for (; mot < dernier; ++mot)
        {
            // The first channel at or under its threshold decides, so a pixel gets one colour even
            // when several channels qualify.
            if (static_cast<std::int32_t>(*mot >> 22) <= m_Seuils[0])
                *mot = 0x3FFu << 22;
            else if (static_cast<std::int32_t>((*mot >> 12) & 0x3FF) <= m_Seuils[1])
                *mot = 0x3FFu << 12;
            else if (static_cast<std::int32_t>(*mot & 0xFFF) <= m_Seuils[2])
                *mot = 0x7FFu;
        }
        char nom[64];
        std::snprintf(nom, sizeof nom, "DMinSearchBuffer_%dx%d.bmp", image.nLargeur, image.dwHauteur);
        EcritDibDepuisImage(image, dossier + nom, true);
    }
    std::FILE* fichier = std::fopen((dossier + "DMinHistogramEtSeuil.txt").c_str(), "w");
    if (!fichier)
        return;
    // The first row carries level 0 and the three thresholds; the rows after it hold levels 1 to
    // 1023.
    std::fprintf(fichier, "%d\t%d\t%d\t\t%d\t%d\t%d\n", static_cast<int>(m_Histogrammes[0][0]),
                 static_cast<int>(m_Histogrammes[1][0]), static_cast<int>(m_Histogrammes[2][0]), m_Seuils[0],
                 m_Seuils[1], m_Seuils[2]);
    for (std::size_t niveau = 1; niveau < NB_NIVEAUX; ++niveau)
        std::fprintf(fichier, "%d\t%d\t%d\t\n", static_cast<int>(m_Histogrammes[0][niveau]),
                     static_cast<int>(m_Histogrammes[1][niveau]),
                     static_cast<int>(m_Histogrammes[2][niveau]));
    std::fclose(fichier);
}
