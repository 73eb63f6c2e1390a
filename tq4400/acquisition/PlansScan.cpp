// The three 16-bit planes of a scan from its packed words: each plane line is made in one pass over
// the three acquired lines its channels come from, the dark-signal tables and the black offsets
// taken off on the way, the lines split among a few threads.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "acquisition/DonneesPhoto.h"
#include "acquisition/ParLignes.h"
#include "acquisition/PlansLignes.h"
#include "platform/clock.h"
#include "runtime/Tracer.h"
#include "scanner/LutIndirecte.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

// The loops below are compiled twice on x86-64, the wider vectors taken where the processor has them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(TQ_SANS_CLONES)
#define VECTORIEL __attribute__((target_clones("avx2", "default")))
#else
#define VECTORIEL
#endif

// Plane lines sixteen values at a time, the dark-signal lookups gathered, where the processor has
// 512-bit vectors (the processor is asked at run time).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define AVX512 __attribute__((target("avx512f")))
bool Avx512()
{
    static const bool present = __builtin_cpu_supports("avx512f");
    return present;
}
#else
bool Avx512()
{
    return false;
}
#endif

using plans_lignes::SChamp;

// A channel's place in a packed word: red bits 22-31, green 12-21, blue the 12-bit field 0-11.
constexpr SChamp CHAMPS[3] = {{22, 0x3FF}, {12, 0x3FF}, {0, 0xFFF}};

// Each word's field through its pixel's dark-signal row (a pixel without rows keeps its value).
void ChampsDsnu(const std::uint32_t* __restrict mots, SChamp champ,
                const std::uint16_t* const* __restrict lignesLut, std::uint32_t* __restrict champs, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const std::uint32_t v = (mots[x] >> champ.decalage) & champ.masque;
        const std::uint16_t* ligne = lignesLut[x];
        champs[x] =
            ligne ? ligne[std::min<std::uint32_t>(v, CLutIndirecte::NB_ENTREES - 1)] & champ.masque : v;
    }
}

// The field of each word times 4, as it is.
VECTORIEL void Echelle(const std::uint32_t* __restrict mots, int decalage, std::uint32_t masque,
                       std::uint16_t* __restrict sortie, int n)
{
    for (int x = 0; x < n; ++x)
        sortie[x] = static_cast<std::uint16_t>(((mots[x] >> decalage) & masque) * 4);
}

// The field of each word less its column's black offset, kept within 0..1023, times 4.
VECTORIEL void Prnu(const std::uint32_t* __restrict mots, int decalage, std::uint32_t masque,
                    const std::int32_t* __restrict noirs, std::uint16_t* __restrict sortie, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const std::int32_t v = static_cast<std::int32_t>((mots[x] >> decalage) & masque) - noirs[x];
        sortie[x] = static_cast<std::uint16_t>(std::clamp(v, 0, 1023) * 4);
    }
}

// What one channel of a plane line needs: its dark-signal rows per column (empty without DSNU on
// the way), its black offsets per column (empty when only scaled) and its plane.
struct SCanalPlan
{
    std::vector<const std::uint16_t*> lignesLut;
    // Each column's row as entries from the first row (-1 without a row), and the columns from the
    // line's start that all have a row.
    const std::uint16_t* premiereLigne = nullptr;
    std::vector<std::int32_t> rangees;
    int avecLignes = 0;
    std::vector<std::int32_t> noirs;
    std::vector<std::uint16_t> noirs16; // the same offsets, 16 bits wide
    std::uint16_t* plan = nullptr;
    std::size_t decalage = 0; // words from a line's start to the acquired line of the channel
};

// The columns' rows as entries from the lowest of them, when all lie close enough for 32-bit
// offsets and each row starts on an even entry (an entry is read with its neighbour in the row);
// left empty otherwise.
void RangeesLut(SCanalPlan& canal)
{
    const auto adresse = [](const std::uint16_t* ligne) { return reinterpret_cast<std::uintptr_t>(ligne); };
    const std::uint16_t* premiere = nullptr;
    for (const std::uint16_t* ligne : canal.lignesLut)
        if (ligne && (!premiere || adresse(ligne) < adresse(premiere)))
            premiere = ligne;
    if (!premiere)
        return;
    std::vector<std::int32_t> rangees;
    rangees.reserve(canal.lignesLut.size());
    constexpr std::uintptr_t ECART_MAX =
        static_cast<std::uintptr_t>(std::numeric_limits<std::int32_t>::max() - CLutIndirecte::NB_ENTREES);
    for (const std::uint16_t* ligne : canal.lignesLut)
    {
        if (!ligne)
        {
            rangees.push_back(-1);
            continue;
        }
        const std::uintptr_t octets = adresse(ligne) - adresse(premiere);
        if (octets % 4 != 0 || octets / 2 > ECART_MAX)
            return;
        rangees.push_back(static_cast<std::int32_t>(octets / 2));
    }
    canal.premiereLigne = premiere;
    canal.rangees = std::move(rangees);
    canal.avecLignes = static_cast<int>(
        std::find_if(canal.rangees.begin(), canal.rangees.end(), [](std::int32_t r) { return r < 0; }) -
        canal.rangees.begin());
}

#if defined(AVX512)
// GCC 12's 512-bit intrinsics start from a value left undefined on purpose, which it then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen values less their columns' black offsets kept within 0..1023 when there are offsets, times 4,
// stored as a plane line's values.
AVX512 inline __attribute__((always_inline)) void RangeSeize(__m512i t, const std::int32_t* noirs,
                                                             std::uint16_t* sortie)
{
    if (noirs)
        t = _mm512_min_epi32(
            _mm512_max_epi32(_mm512_sub_epi32(t, _mm512_loadu_si512(noirs)), _mm512_setzero_si512()),
            _mm512_set1_epi32(1023));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sortie), _mm512_cvtepi32_epi16(_mm512_slli_epi32(t, 2)));
}

// The same with the sixteen offsets in a register (used when avecNoirs).
AVX512 inline __attribute__((always_inline)) void RangeSeize(__m512i t, bool avecNoirs, __m512i noirs,
                                                             std::uint16_t* sortie)
{
    if (avecNoirs)
        t = _mm512_min_epi32(_mm512_max_epi32(_mm512_sub_epi32(t, noirs), _mm512_setzero_si512()),
                             _mm512_set1_epi32(1023));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sortie), _mm512_cvtepi32_epi16(_mm512_slli_epi32(t, 2)));
}

// One channel of a plane line through the dark-signal rows, sixteen values a step: the pair of
// entries around each value is gathered and the value's half kept. Returns the values made: the
// line's last few are left to the one-value loops.
AVX512 int LigneDsnuAvx512(const std::uint32_t* mots, SChamp champ, const SCanalPlan& canal,
                           std::uint16_t* sortie, int n)
{
    const __m512i masque = _mm512_set1_epi32(static_cast<int>(champ.masque));
    const __m512i derniere = _mm512_set1_epi32(CLutIndirecte::NB_ENTREES - 1);
    const __m512i un = _mm512_set1_epi32(1);
    const __m512i zero = _mm512_setzero_si512();
    const std::int32_t* rangees = canal.rangees.data();
    const std::int32_t* noirs = canal.noirs.empty() ? nullptr : canal.noirs.data();
    const auto decalage = static_cast<unsigned>(champ.decalage);
    int x = 0;
    for (; x + 16 <= n; x += 16)
    {
        const __m512i v = _mm512_and_si512(_mm512_srli_epi32(_mm512_loadu_si512(mots + x), decalage), masque);
        const __m512i rangee = _mm512_loadu_si512(rangees + x);
        const __mmask16 avecLigne = _mm512_cmpge_epi32_mask(rangee, zero);
        const __m512i indice = _mm512_add_epi32(rangee, _mm512_min_epu32(v, derniere));
        const __m512i paires = _mm512_mask_i32gather_epi32(zero, avecLigne, _mm512_andnot_si512(un, indice),
                                                           canal.premiereLigne, 2);
        const __m512i entree = _mm512_srlv_epi32(paires, _mm512_slli_epi32(_mm512_and_si512(indice, un), 4));
        RangeSeize(_mm512_mask_blend_epi32(avecLigne, v, _mm512_and_si512(entree, masque)),
                   noirs ? noirs + x : nullptr, sortie + x);
    }
    return x;
}

// One channel of a plane line without dark-signal tables, sixteen values a step; returns the values made.
AVX512 int LigneAvx512(const std::uint32_t* mots, SChamp champ, const std::int32_t* noirs,
                       std::uint16_t* sortie, int n)
{
    const __m512i masque = _mm512_set1_epi32(static_cast<int>(champ.masque));
    const auto decalage = static_cast<unsigned>(champ.decalage);
    int x = 0;
    for (; x + 16 <= n; x += 16)
    {
        RangeSeize(_mm512_and_si512(_mm512_srli_epi32(_mm512_loadu_si512(mots + x), decalage), masque),
                   noirs ? noirs + x : nullptr, sortie + x);
    }
    return x;
}
// The three channels of one acquired line without dark-signal tables, sixteen words a step, each into its
// plane line (null for a channel whose plane has no line from these words): each field less its column's
// black offset (noirs: packed as the words, null when only scaled) kept within 0..1023, times 4. The
// words are read once for the three. Returns the values made.
AVX512 int TroisCanauxAvx512(const std::uint32_t* mots, const std::uint32_t* noirs,
                             std::uint16_t* const* sorties, int n)
{
    int x = 0;
    for (; x + 16 <= n; x += 16)
    {
        const __m512i m = _mm512_loadu_si512(mots + x);
        const __m512i nm = noirs ? _mm512_loadu_si512(noirs + x) : _mm512_setzero_si512();
        for (int c = 0; c < 3; ++c)
        {
            if (!sorties[c])
                continue;
            const __m512i masque = _mm512_set1_epi32(static_cast<int>(CHAMPS[c].masque));
            const auto decalage = static_cast<unsigned>(CHAMPS[c].decalage);
            const __m512i t = _mm512_and_si512(_mm512_srli_epi32(m, decalage), masque);
            RangeSeize(t, noirs != nullptr, _mm512_and_si512(_mm512_srli_epi32(nm, decalage), masque),
                       sorties[c] + x);
        }
    }
    return x;
}

// The three channels of one acquired line through their columns' dark-signal rows, sixteen words a
// step, each into its plane line (null for a channel whose plane has no line from these words), as
// LigneDsnuAvx512 makes each: the words are read once for the three and the channels' lookups
// gathered side by side. Every channel with a line must have its rows' offsets. Returns the values made.
AVX512 int TroisCanauxDsnuAvx512(const std::uint32_t* mots, const SCanalPlan (&canaux)[3],
                                 std::uint16_t* const* sorties, int n)
{
    const __m512i derniere = _mm512_set1_epi32(CLutIndirecte::NB_ENTREES - 1);
    const __m512i un = _mm512_set1_epi32(1);
    const __m512i zero = _mm512_setzero_si512();
    const std::uint16_t* premieres[3];
    const std::int32_t* rangees[3];
    const std::int32_t* noirs[3];
    for (int c = 0; c < 3; ++c)
    {
        premieres[c] = canaux[c].premiereLigne;
        rangees[c] = canaux[c].rangees.data();
        noirs[c] = canaux[c].noirs.empty() ? nullptr : canaux[c].noirs.data();
    }
    int x = 0;
    for (; x + 16 <= n; x += 16)
    {
        const __m512i m = _mm512_loadu_si512(mots + x);
        for (int c = 0; c < 3; ++c)
        {
            if (!sorties[c])
                continue;
            const __m512i masque = _mm512_set1_epi32(static_cast<int>(CHAMPS[c].masque));
            const __m512i v =
                _mm512_and_si512(_mm512_srli_epi32(m, static_cast<unsigned>(CHAMPS[c].decalage)), masque);
            const __m512i rangee = _mm512_loadu_si512(rangees[c] + x);
            const __mmask16 avecLigne = _mm512_cmpge_epi32_mask(rangee, zero);
            const __m512i indice = _mm512_add_epi32(rangee, _mm512_min_epu32(v, derniere));
            const __m512i paires = _mm512_mask_i32gather_epi32(
                zero, avecLigne, _mm512_andnot_si512(un, indice), premieres[c], 2);
            const __m512i entree =
                _mm512_srlv_epi32(paires, _mm512_slli_epi32(_mm512_and_si512(indice, un), 4));
            RangeSeize(_mm512_mask_blend_epi32(avecLigne, v, _mm512_and_si512(entree, masque)),
                       noirs[c] ? noirs[c] + x : nullptr, sorties[c] + x);
        }
    }
    return x;
}
#pragma GCC diagnostic pop
#endif

// The dark-signal lookups of a plane line in three passes: vector loops make each column's entry index
// and finish the values, and one load per value fetches the entries between them (on the processors
// measured, a vector gather costs more than the loads it stands for).

// Each word's entry in its column's row: the row's start plus the field, past the row's last entry its last.
VECTORIEL void IndicesDsnu(const std::uint32_t* __restrict mots, int decalage, std::uint32_t masque,
                           const std::int32_t* __restrict rangees, std::uint32_t* __restrict indices, int n)
{
    for (int x = 0; x < n; ++x)
        indices[x] = static_cast<std::uint32_t>(rangees[x]) +
                     std::min<std::uint32_t>((mots[x] >> decalage) & masque, CLutIndirecte::NB_ENTREES - 1);
}

// The entries, four loads to one store.
void EntreesDsnu(const std::uint16_t* __restrict premiere, const std::uint32_t* __restrict indices,
                 std::uint16_t* __restrict valeurs, int n)
{
    int x = 0;
    for (; x + 4 <= n; x += 4)
    {
        const std::uint64_t quatre = static_cast<std::uint64_t>(premiere[indices[x]]) |
                                     static_cast<std::uint64_t>(premiere[indices[x + 1]]) << 16 |
                                     static_cast<std::uint64_t>(premiere[indices[x + 2]]) << 32 |
                                     static_cast<std::uint64_t>(premiere[indices[x + 3]]) << 48;
        std::memcpy(valeurs + x, &quatre, sizeof quatre);
    }
    for (; x < n; ++x)
        valeurs[x] = premiere[indices[x]];
}

// Each entry masked to its field, less its column's black offset kept within 0..1023, times 4.
VECTORIEL void FinDsnu(const std::uint16_t* __restrict valeurs, std::uint16_t masque,
                       const std::uint16_t* __restrict noirs, std::uint16_t* __restrict sortie, int n)
{
    for (int x = 0; x < n; ++x)
    {
        const auto v = static_cast<std::uint16_t>(valeurs[x] & masque);
        const auto reste = static_cast<std::uint16_t>(v - std::min(v, noirs[x]));
        sortie[x] = static_cast<std::uint16_t>(std::min<std::uint16_t>(reste, 1023) << 2);
    }
}

// Each entry masked to its field, times 4.
VECTORIEL void FinDsnuEchelle(const std::uint16_t* __restrict valeurs, std::uint16_t masque,
                              std::uint16_t* __restrict sortie, int n)
{
    for (int x = 0; x < n; ++x)
        sortie[x] = static_cast<std::uint16_t>((valeurs[x] & masque) << 2);
}

// One channel of one plane line from the words of its acquired line, from its column debut on (the
// columns before it made already); champs holds a line of corrected fields when the dark-signal
// tables come on the way.
void LigneCanal(const std::uint32_t* mots, SChamp champ, const SCanalPlan& canal, std::uint32_t* champs,
                std::uint16_t* sortie, int n, int debut = 0)
{
    int faits = debut;
#if defined(AVX512)
    if (debut == 0 && !canal.rangees.empty() && Avx512())
        faits = LigneDsnuAvx512(mots, champ, canal, sortie, n);
    else if (debut == 0 && canal.lignesLut.empty() && Avx512())
        faits = LigneAvx512(mots, champ, canal.noirs.empty() ? nullptr : canal.noirs.data(), sortie, n);
#endif
    if (faits == 0 && debut == 0 && canal.avecLignes > 0)
    {
        faits = std::min(canal.avecLignes, n);
        plans_lignes::LigneDsnu(mots, champ, canal.premiereLigne, canal.rangees.data(),
                                canal.noirs16.empty() ? nullptr : canal.noirs16.data(), sortie, faits);
    }
    // The rest of the line, all of it without wide vectors.
    mots += faits;
    sortie += faits;
    n -= faits;
    if (!canal.lignesLut.empty())
    {
        ChampsDsnu(mots, champ, canal.lignesLut.data() + faits, champs, n);
        mots = champs;
        champ.decalage = 0;
    }
    if (canal.noirs.empty())
        Echelle(mots, champ.decalage, champ.masque, sortie, n);
    else
        Prnu(mots, champ.decalage, champ.masque, canal.noirs.data() + faits, sortie, n);
}

// The values of one channel of a plane line from its column debut on, without dark-signal tables.
void LigneSansTables(const std::uint32_t* mots, SChamp champ, const SCanalPlan& canal, int debut,
                     std::uint16_t* sortie, int n)
{
    if (canal.noirs.empty())
        Echelle(mots, champ.decalage, champ.masque, sortie, n);
    else
        Prnu(mots, champ.decalage, champ.masque, canal.noirs.data() + debut, sortie, n);
}

// The dark-signal tables over every word in place, each word by its pixel in the line: for layouts
// where plane lines and acquired lines don't share their columns.
void DsnuEnPlace(std::uint32_t* mots, std::uint32_t nbMots, int ppl, const CLutIndirecte& dsnu)
{
    if (ppl <= 0)
    {
        for (std::uint32_t k = 0; k < nbMots; ++k)
            dsnu.Applique(mots[k], 0);
        return;
    }
    const auto largeurLigne = static_cast<std::uint32_t>(ppl);
    const int lignes = static_cast<int>((nbMots + largeurLigne - 1) / largeurLigne);
    ParLignes(lignes,
              [&](int premiere, int fin)
              {
                  for (int y = premiere; y < fin; ++y)
                  {
                      const std::uint32_t debutLigne = static_cast<std::uint32_t>(y) * largeurLigne;
                      const std::uint32_t finLigne = std::min(nbMots, debutLigne + largeurLigne);
                      dsnu.AppliqueLigne(mots + debutLigne, static_cast<int>(finLigne - debutLigne));
                  }
              });
}

// The planes when each plane line is a column-for-column copy of acquired lines, every acquired line
// after the last, the channels' lines down the film: each acquired line is read once for the three planes
// that take a line from it (with 16 values a step, it stays in the nearest cache between the channels'
// passes), the lines of one channel staying with one thread. Plane lines past the data are 0.
void RempliParLignesAcquises(const std::uint32_t* mots, int ppl, int colonnes, int hauteur, int disponibles,
                             const int (&decalages)[3], const SCanalPlan (&canaux)[3], bool dsnuEnChemin,
                             const std::uint32_t* offsetsNoirs, int nbOffsets)
{
    // The black offsets as the words hold them, for the three channels at once (0 without a ring).
    std::vector<std::uint32_t> noirsMots;
    if (!canaux[0].noirs.empty())
    {
        noirsMots.assign(static_cast<std::size_t>(colonnes), 0);
        if (offsetsNoirs && nbOffsets > 0)
            for (int x = 0; x < colonnes; ++x)
                noirsMots[static_cast<std::size_t>(x)] = offsetsNoirs[x % nbOffsets];
    }
    // The three channels' lookups gathered in one pass when each has its rows' offsets.
    [[maybe_unused]] const bool rangeesPartout = std::all_of(
        std::begin(canaux), std::end(canaux), [](const SCanalPlan& canal) { return !canal.rangees.empty(); });
    const int plus = std::max({decalages[0], decalages[1], decalages[2]});
    const int lignesMots = disponibles > 0 ? disponibles + plus : 0;
    const int vides = std::max(hauteur - std::max(disponibles, 0), 0);
    const auto ligneDe = [colonnes](const SCanalPlan& canal, int y)
    { return canal.plan + static_cast<std::size_t>(y) * static_cast<std::size_t>(colonnes); };
    // Each item is an acquired line and a plane line past the data, as many as either count.
    ParLignes(std::max(lignesMots, vides),
              [&](int premiere, int fin)
              {
                  std::vector<std::uint32_t> champs(dsnuEnChemin ? static_cast<std::size_t>(colonnes) : 0);
                  for (int w = premiere; w < fin; ++w)
                  {
                      if (w < vides)
                          for (const SCanalPlan& canal : canaux)
                              std::fill_n(ligneDe(canal, hauteur - vides + w), colonnes, std::uint16_t{0});
                      if (w >= lignesMots)
                          continue;
                      std::uint16_t* sorties[3] = {};
                      for (int c = 0; c < 3; ++c)
                      {
                          const int y = w - decalages[c];
                          if (y >= 0 && y < disponibles)
                              sorties[c] = ligneDe(canaux[c], y);
                      }
                      const std::uint32_t* ligne =
                          mots + static_cast<std::size_t>(w) * static_cast<std::size_t>(ppl);
                      int faits = 0;
#if defined(AVX512)
                      if (!dsnuEnChemin && Avx512())
                          faits = TroisCanauxAvx512(ligne, noirsMots.empty() ? nullptr : noirsMots.data(),
                                                    sorties, colonnes);
                      else if (dsnuEnChemin && rangeesPartout && Avx512())
                          faits = TroisCanauxDsnuAvx512(ligne, canaux, sorties, colonnes);
#endif
                      for (int c = 0; c < 3; ++c)
                      {
                          if (!sorties[c])
                              continue;
                          if (faits > 0 && !dsnuEnChemin)
                              // The line's last few values.
                              LigneSansTables(ligne + faits, CHAMPS[c], canaux[c], faits, sorties[c] + faits,
                                              colonnes - faits);
                          else
                              LigneCanal(ligne, CHAMPS[c], canaux[c], champs.data(), sorties[c], colonnes,
                                         faits);
                      }
                  }
              });
}

} // namespace

namespace plans_lignes
{

void LigneDsnu(const std::uint32_t* mots, SChamp champ, const std::uint16_t* premiere,
               const std::int32_t* rangees, const std::uint16_t* noirs, std::uint16_t* sortie, int n)
{
    // A few columns at a time, so that the indices and the values stay in the nearest cache.
    constexpr int PAS = 64;
    std::uint32_t indices[PAS];
    std::uint16_t valeurs[PAS];
    const auto masque = static_cast<std::uint16_t>(champ.masque);
    for (int x = 0; x < n; x += PAS)
    {
        const int m = std::min(PAS, n - x);
        IndicesDsnu(mots + x, champ.decalage, champ.masque, rangees + x, indices, m);
        EntreesDsnu(premiere, indices, valeurs, m);
        if (noirs)
            FinDsnu(valeurs, masque, noirs + x, sortie + x, m);
        else
            FinDsnuEchelle(valeurs, masque, sortie + x, m);
    }
}

} // namespace plans_lignes

void CDonneesPhoto::FillImage3x16PlanarAvecPrnu(std::uint32_t* mots, std::uint32_t nbMots, int ppl,
                                                int largeur, int hauteur, const SDecalagesCanaux& d,
                                                const CLutIndirecte* dsnu, const std::uint32_t* offsetsNoirs,
                                                int nbOffsets, bool sansPrnu, CImage3x16Planar& image)
{
    CTracer* tracer = GetTracer();
    const DWORD debut = GetTickCount();
    const int pas = std::max(ppl, largeur);
    int disponibles = 0;
    if (pas > 0)
    {
        const std::int64_t reste =
            static_cast<std::int64_t>(nbMots) - static_cast<std::int64_t>(d.Plus()) * ppl;
        disponibles = reste > 0 ? static_cast<int>(std::min<std::int64_t>(reste / pas, hauteur)) : 0;
    }
    const DWORD debutAlloc = GetTickCount();
    // Every value is written by the pass below: the lines the data cover from them, the rest as 0.
    image.nLargeur = largeur;
    image.nHauteur = hauteur;
    image.valeurs.resize(image.Taille() * 3);
    TraceDebug(tracer, "", __FILE__, __LINE__, "ReAlloc pImage3x16Planar en %d",
               static_cast<int>(GetTickCount() - debutAlloc));
    const int colonnes = std::max(largeur, 0);
    SCanalPlan canaux[3];
    if (dsnu)
    {
        const DWORD debutLut = GetTickCount();
        // A plane column is the same pixel of the line in each acquired line when the plane is no
        // wider than the line: the tables then come in the plane's own pass.
        if (ppl > 0 && largeur <= ppl)
            for (int c = 0; c < 3; ++c)
            {
                canaux[c].lignesLut.resize(static_cast<std::size_t>(colonnes));
                for (int x = 0; x < colonnes; ++x)
                    canaux[c].lignesLut[static_cast<std::size_t>(x)] = dsnu->Donne_LignePixel(c, x);
                RangeesLut(canaux[c]);
            }
        else
            DsnuEnPlace(mots, nbMots, ppl, *dsnu);
        TraceDebug(tracer, "", __FILE__, __LINE__, "SUREX / DSNU : Application de la Lut en %d ms\n",
                   static_cast<int>(GetTickCount() - debutLut));
    }
    if (sansPrnu)
        TraceDebug(tracer, "", __FILE__, __LINE__, "MODE_DEBUG_PAS_DE_PRNU");
    else
        // Each column's black offsets, taken apart once for all lines (0 without a ring).
        for (int c = 0; c < 3; ++c)
        {
            std::vector<std::int32_t>& noirs = canaux[c].noirs;
            noirs.assign(static_cast<std::size_t>(colonnes), 0);
            if (offsetsNoirs && nbOffsets > 0)
                for (int x = 0; x < colonnes; ++x)
                {
                    const std::uint32_t noir = offsetsNoirs[x % nbOffsets];
                    noirs[static_cast<std::size_t>(x)] =
                        static_cast<std::int32_t>(c == 0   ? (noir >> 22) & 0x3FF
                                                  : c == 1 ? (noir >> 12) & 0x3FF
                                                           : noir & 0xFFF);
                }
            canaux[c].noirs16.assign(noirs.begin(), noirs.end());
        }
    const int decalages[3] = {d.nRouge, d.nVert, d.nBleu};
    for (int c = 0; c < 3; ++c)
    {
        canaux[c].plan = image.Plan(c);
        canaux[c].decalage = static_cast<std::size_t>(decalages[c]) * static_cast<std::size_t>(ppl);
    }
    const bool dsnuEnChemin = !canaux[0].lignesLut.empty();
    if (ppl > 0 && pas == ppl && std::min({d.nRouge, d.nVert, d.nBleu}) >= 0)
    {
        RempliParLignesAcquises(mots, ppl, colonnes, hauteur, disponibles, decalages, canaux, dsnuEnChemin,
                                sansPrnu ? nullptr : offsetsNoirs, sansPrnu ? 0 : nbOffsets);
        TraceDebug(tracer, "", __FILE__, __LINE__, "\tFillImage3x16PlanarAvecPrnu en %d\n",
                   static_cast<int>(GetTickCount() - debut));
        return;
    }
    ParLignes(hauteur,
              [&](int premiere, int fin)
              {
                  std::vector<std::uint32_t> champs(dsnuEnChemin ? static_cast<std::size_t>(colonnes) : 0);
                  for (int y = premiere; y < fin; ++y)
                  {
                      const std::size_t p = static_cast<std::size_t>(y) * static_cast<std::size_t>(colonnes);
                      if (y >= disponibles)
                      {
                          for (const SCanalPlan& canal : canaux)
                              std::fill_n(canal.plan + p, colonnes, std::uint16_t{0});
                          continue;
                      }
                      const std::uint32_t* ligne =
                          mots + static_cast<std::size_t>(y) * static_cast<std::size_t>(pas);
                      for (int c = 0; c < 3; ++c)
                          LigneCanal(ligne + canaux[c].decalage, CHAMPS[c], canaux[c], champs.data(),
                                     canaux[c].plan + p, colonnes);
                  }
              });
    TraceDebug(tracer, "", __FILE__, __LINE__, "\tFillImage3x16PlanarAvecPrnu en %d\n",
               static_cast<int>(GetTickCount() - debut));
}

#undef VECTORIEL
#undef AVX512
