/*
 * Builds, for each channel, code tables that correct every pixel for its own black level. Calcule
 * finds the range and mean of the levels, CalculeLignes fills one row of codes per level in that
 * range, and each pixel then gets a pointer to the row of its level. Pixels with equal levels
 * share a row, and Donne_LignePixel hands it out. The pointers lead into the blocks owned by
 * m_Tables, so a rebuild invalidates them.
 */
#include "scanner/LutIndirecte.h"

#include <algorithm>
#include <cmath>

#include "runtime/Tracer.h"

namespace
{

// Start of the minimum search, hence also its ceiling: levels of 5000 to 5010 give a minimum of
// 4095 and 916 rows.
constexpr int NIVEAU_MIN_INITIAL = 4095;
constexpr std::uint16_t CODE_MAX = CLutIndirecte::NB_ENTREES - 1;

// Truncated toward zero into 0..1023; what is not a number reads as 0.
std::uint16_t CodeBorne(double code)
{
    // Written as a negation because comparisons with NaN are false; this also keeps NaN away from
    // the cast below.
    if (!(code > 0))
        return 0;
    if (code >= CODE_MAX)
        return CODE_MAX;
    return static_cast<std::uint16_t>(code);
}

} // namespace

CLutIndirecte::CLutIndirecte()
{
    // Sized once for the longest line, so Calcule just overwrites entries.
    for (auto& pixels : m_Pixels)
        pixels.assign(NB_PIXELS_MAX, nullptr);
}

CLutIndirecte::~CLutIndirecte() = default;

int CLutIndirecte::Calcule(const std::uint32_t* niveauxNoir, int nbPixels, int codesParDecade,
                           const double niveaux[3], const double densitesBase[3], const int compensations[3])
{
    // A refusal returns 0 and leaves the previous tables in use.
    if (!niveauxNoir || nbPixels < 1 || nbPixels > NB_PIXELS_MAX || codesParDecade <= 0)
        return 0;

    std::array<std::int64_t, NB_CANAUX> minimum{};
    std::array<std::int64_t, NB_CANAUX> maximum{};
    std::array<std::int64_t, NB_CANAUX> moyenne{};
    for (int c = 0; c < NB_CANAUX; ++c)
    {
        std::int64_t somme = 0;
        minimum[c] = NIVEAU_MIN_INITIAL;
        maximum[c] = 0;
        for (int p = 0; p < nbPixels; ++p)
        {
            const std::int64_t niveau = niveauxNoir[3 * p + c];
            minimum[c] = std::min(minimum[c], niveau);
            maximum[c] = std::max(maximum[c], niveau);
            somme += niveau;
        }
        moyenne[c] = somme / nbPixels;
    }
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "NiveauxCommun DSNU=%d %d %d",
               static_cast<int>(moyenne[0]), static_cast<int>(moyenne[1]), static_cast<int>(moyenne[2]));

    // Hides the old row pointers while their blocks are replaced; if an allocation throws,
    // Donne_LignePixel keeps answering null.
    m_NbPixels = 0;
    for (int c = 0; c < NB_CANAUX; ++c)
        CalculeLignes(m_Tables[c], static_cast<int>(minimum[c]), maximum[c] - minimum[c] + 1,
                      static_cast<double>(moyenne[c]), codesParDecade, niveaux[c], densitesBase[c],
                      compensations[c]);

    for (int c = 0; c < NB_CANAUX; ++c)
        for (int p = 0; p < nbPixels; ++p)
        {
            const std::int64_t ligne = niveauxNoir[3 * p + c] - minimum[c];
            m_Pixels[c][p] = m_Tables[c].bloc.get() + ligne * NB_ENTREES;
        }
    m_NbPixels = nbPixels;
    return nbPixels;
}

void CLutIndirecte::CalculeLignes(STable& table, int niveauMin, std::int64_t nbLignes, double moyenne,
                                  int codesParDecade, double niveau, double base, int compensation)
{
    // Frees the old block first, so both are not held at once.
    table.bloc.reset();
    table.bloc = std::make_unique<std::uint16_t[]>(static_cast<std::size_t>(nbLignes) * NB_ENTREES);
    table.nbEntrees = NB_ENTREES;
    table.nbLignes = static_cast<int>(nbLignes);
    table.nbPlans = 1;
    table.niveauMin = niveauMin;

    const double pas = codesParDecade;
    for (std::int64_t r = 0; r < nbLignes; ++r)
    {
        // How far this row's level lies above the mean, less the compensation. With level 105,
        // mean 100, no compensation, niveau 1000, base 0 and 1000 codes per decade, code 0 becomes
        // 1000 - 5 = 995, then log10(1000 / 995) * 1000 = 2.18, so code 2.
        const double decalage = static_cast<double>(niveauMin + r) - moyenne - compensation;
        std::uint16_t* ligne = table.bloc.get() + static_cast<std::size_t>(r) * NB_ENTREES;
        for (int m = 0; m < NB_ENTREES; ++m)
        {
            const double intensite = niveau / std::pow(10.0, m / pas + base) - decalage;
            // An intensity of zero or less has no usable logarithm and takes the highest code.
            ligne[m] = intensite <= 0 ? CODE_MAX : CodeBorne((std::log10(niveau / intensite) - base) * pas);
        }
    }
}

int CLutIndirecte::Donne_NiveauPremiereLigne(int canal) const
{
    return canal >= 0 && canal < NB_CANAUX ? m_Tables[canal].niveauMin : 0;
}

int CLutIndirecte::Donne_NbLignes(int canal) const
{
    return canal >= 0 && canal < NB_CANAUX ? m_Tables[canal].nbLignes : 0;
}

const std::uint16_t* CLutIndirecte::Donne_LignePixel(int canal, int pixel) const
{
    // Testing against m_NbPixels rather than the array size keeps out entries left by a longer
    // earlier line.
    if (canal < 0 || canal >= NB_CANAUX || pixel < 0 || pixel >= m_NbPixels)
        return nullptr;
    return m_Pixels[canal][pixel];
}
