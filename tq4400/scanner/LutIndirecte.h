#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Dark-signal (DSNU) correction of log-encoded pixel words. Per channel, one 1024-entry row for
// each distinct dark level among the pixels, and per pixel a pointer to its level's row.
class CLutIndirecte
{
  public:
    static constexpr int NB_PIXELS_MAX = 6000;
    static constexpr int NB_ENTREES = 1024;
    static constexpr int NB_CANAUX = 3;

    CLutIndirecte();
    virtual ~CLutIndirecte();

    CLutIndirecte(const CLutIndirecte&) = delete;
    CLutIndirecte& operator=(const CLutIndirecte&) = delete;

    // niveauxNoir: nbPixels x 3 dark levels (R, G, B of each pixel); niveaux, densitesBase and
    // compensations: one per channel. Returns the pixel count, or 0 (nothing built) when the
    // count is outside 1..6000 or the codes per decade not positive.
    int Calcule(const std::uint32_t* niveauxNoir, int nbPixels, int codesParDecade, const double niveaux[3],
                const double densitesBase[3], const int compensations[3]);

    // Corrects one packed word in place: bits 22-31, 12-21 and 0-11 through the pixel's rows of
    // channels 0, 1 and 2. A channel-2 code beyond the row takes its last entry; a pixel
    // without rows is left as it is.
    void Applique(std::uint32_t& mot, int pixel) const
    {
        if (pixel < 0 || pixel >= m_NbPixels)
            return;
        const std::size_t p = static_cast<std::size_t>(pixel);
        mot = Corrige(mot, m_Pixels[0][p], m_Pixels[1][p], m_Pixels[2][p]);
    }
    // The first n words of a line in place, word j by pixel j, as Applique does each.
    void AppliqueLigne(std::uint32_t* __restrict mots, int n) const
    {
        const std::uint16_t* const* rouges = m_Pixels[0].data();
        const std::uint16_t* const* verts = m_Pixels[1].data();
        const std::uint16_t* const* bleus = m_Pixels[2].data();
        const int fin = n < m_NbPixels ? n : m_NbPixels;
        for (int j = 0; j < fin; ++j)
            mots[j] = Corrige(mots[j], rouges[j], verts[j], bleus[j]);
    }

    // Rows of one channel: the dark level of row 0 and the number of rows.
    int Donne_NiveauPremiereLigne(int canal) const;
    int Donne_NbLignes(int canal) const;
    // The row a pixel uses in a channel, or null.
    const std::uint16_t* Donne_LignePixel(int canal, int pixel) const;

  private:
    static std::uint32_t Corrige(std::uint32_t mot, const std::uint16_t* ligne0, const std::uint16_t* ligne1,
                                 const std::uint16_t* ligne2)
    {
        const std::uint32_t c0 = mot >> 22;
        const std::uint32_t c1 = (mot >> 12) & 0x3FF;
        std::uint32_t c2 = mot & 0xFFF;
        if (c2 >= NB_ENTREES)
            c2 = NB_ENTREES - 1;
        return (static_cast<std::uint32_t>(ligne0[c0]) & 0x3FF) << 22 |
               (static_cast<std::uint32_t>(ligne1[c1]) & 0x3FF) << 12 |
               (static_cast<std::uint32_t>(ligne2[c2]) & 0xFFF);
    }

    struct STable
    {
        std::unique_ptr<std::uint16_t[]> bloc;
        int nbEntrees = 0;
        int nbLignes = 0;
        int nbPlans = 0;
        int niveauMin = 0;
    };

    void CalculeLignes(STable& table, int niveauMin, std::int64_t nbLignes, double moyenne,
                       int codesParDecade, double niveau, double base, int compensation);

    std::array<STable, NB_CANAUX> m_Tables;
    std::array<std::vector<const std::uint16_t*>, NB_CANAUX> m_Pixels;
    int m_NbPixels = 0;
};
