#include "Bicubic.h"

#include "BicubicWeights.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BICUBIC_AVX2 __attribute__((target("avx2")))
#endif

namespace bicubic
{

namespace
{

// Source taps of one destination column or row, edges replicated by clamping:
// a tap outside the source lands on the nearest inside sample and adds its weight there.
struct Prises
{
    int indice[4];
    int poids[4];
};

std::vector<Prises> construirePrises(int source, int destination)
{
    std::vector<Prises> prises(static_cast<std::size_t>(destination));
    for (int i = 0; i < destination; ++i)
    {
        const std::int64_t q = 8ll * i * source / destination;
        const int x = static_cast<int>(q / 8);
        const auto& poids = TABLE_POIDS[static_cast<std::size_t>(q % 8)];
        for (int m = 0; m < 4; ++m)
        {
            prises[i].indice[m] = std::clamp(x + m - 1, 0, source - 1);
            prises[i].poids[m] = poids[m];
        }
    }
    return prises;
}

// The extremes of a weighted sum of four taps over values in [bas, haut].
constexpr int sommeMax(const LigneDePoids& p, int bas, int haut)
{
    int s = 0;
    for (int w : p)
        s += w > 0 ? w * haut : w * bas;
    return s;
}

constexpr int sommeMin(const LigneDePoids& p, int bas, int haut)
{
    int s = 0;
    for (int w : p)
        s += w > 0 ? w * bas : w * haut;
    return s;
}

// Every horizontal sum and every vertical sum of them fits 16 bits, so that the vector rows may
// work in 16-bit lanes (a sum wrapped on the way comes back when the total fits).
constexpr bool tientSur16Bits()
{
    int bas = 0;
    int haut = 0;
    for (const auto& p : TABLE_POIDS)
    {
        bas = std::min(bas, sommeMin(p, 0, 255));
        haut = std::max(haut, sommeMax(p, 0, 255));
    }
    for (const auto& p : TABLE_POIDS)
        if (sommeMin(p, bas, haut) < -32768 || sommeMax(p, bas, haut) > 32767)
            return false;
    return bas >= -32768 && haut <= 32767;
}
static_assert(tientSur16Bits());

// The horizontal pass of one source row over destination columns [debut, fin), kept for the
// four destination rows that use it.
template <int Canaux>
void filtrerLigne(const unsigned char* s, const Prises* colonnes, int debut, int fin, std::int16_t* sortie)
{
    sortie += Canaux * debut;
    for (int i = debut; i < fin; ++i)
    {
        const Prises& p = colonnes[i];
        const unsigned char* a = s + Canaux * p.indice[0];
        const unsigned char* b = s + Canaux * p.indice[1];
        const unsigned char* c = s + Canaux * p.indice[2];
        const unsigned char* d = s + Canaux * p.indice[3];
        for (int k = 0; k < Canaux; ++k)
            sortie[k] = static_cast<std::int16_t>(p.poids[0] * a[k] + p.poids[1] * b[k] + p.poids[2] * c[k] +
                                                  p.poids[3] * d[k]);
        sortie += Canaux;
    }
}

void combinerLignes(const std::int16_t* const lignes[4], const int poids[4], int debut, int n,
                    unsigned char* d)
{
    const std::int16_t* a = lignes[0];
    const std::int16_t* b = lignes[1];
    const std::int16_t* c = lignes[2];
    const std::int16_t* e = lignes[3];
    const int va = poids[0];
    const int vb = poids[1];
    const int vc = poids[2];
    const int ve = poids[3];
    for (int j = debut; j < n; ++j)
    {
        const int somme = va * a[j] + vb * b[j] + vc * c[j] + ve * e[j];
        d[j] = static_cast<unsigned char>(somme < 0 ? 0 : somme >= 16384 ? 255 : somme >> 6);
    }
}

// Room after a filtered row for the vector stores that write a little past their last pixel.
constexpr int MARGE_LIGNE = 16;

// The columns of the vector rows, [debut, fin): their four taps unclamped and their 16-byte load
// inside the source row. The taps move forward with the column, so these columns are one run.
struct Interieur
{
    int debut = 0;
    int fin = 0;
};

template <int Canaux> Interieur colonnesInterieures(const std::vector<Prises>& colonnes, int largeurSource)
{
    const int charge = Canaux == 1 ? 4 : 16;
    auto interieure = [&](const Prises& p)
    {
        return p.indice[0] + 1 == p.indice[1] && p.indice[3] == p.indice[0] + 3 &&
               Canaux * p.indice[0] + charge <= Canaux * largeurSource;
    };
    Interieur r;
    const int n = static_cast<int>(colonnes.size());
    while (r.debut < n && !interieure(colonnes[r.debut]))
        ++r.debut;
    r.fin = r.debut;
    while (r.fin < n && interieure(colonnes[r.fin]))
        ++r.fin;
    return r;
}

#if defined(BICUBIC_AVX2)

bool avx2()
{
    static const bool present = __builtin_cpu_supports("avx2");
    return present;
}

// A column's four weights as four signed bytes, for the byte multiply-adds.
std::vector<std::int32_t> poidsOctets(const std::vector<Prises>& colonnes)
{
    std::vector<std::int32_t> r(colonnes.size());
    for (std::size_t i = 0; i < colonnes.size(); ++i)
    {
        std::uint32_t v = 0;
        for (int m = 0; m < 4; ++m)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(colonnes[i].poids[m])) << (8 * m);
        r[i] = static_cast<std::int32_t>(v);
    }
    return r;
}

// Four taps of each channel side by side, so that a multiply-add of bytes followed by one of
// words sums them; a channel's sum lands in the 32-bit lane of its number.
BICUBIC_AVX2 __m256i melangeCanaux(int canaux)
{
    return canaux == 3 ? _mm256_setr_epi8(0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1, 0, 3, 6, 9, 1,
                                          4, 7, 10, 2, 5, 8, 11, -1, -1, -1, -1)
                       : _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12,
                                          1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
}

// Two columns, one per 128-bit half: their channels' sums as 32-bit lanes.
BICUBIC_AVX2 inline __m256i deuxColonnes(const unsigned char* s, const std::int32_t* indices,
                                         const std::int32_t* poids, int canaux, __m256i melange)
{
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + canaux * indices[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + canaux * indices[1])), 1);
    const __m256i w = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi32(poids[0])),
                                              _mm_set1_epi32(poids[1]), 1);
    const __m256i paires = _mm256_maddubs_epi16(_mm256_shuffle_epi8(v, melange), w);
    return _mm256_madd_epi16(paires, _mm256_set1_epi16(1));
}

// The horizontal pass of the inner columns of a 24- or 32-bit row, four columns at a time; the
// columns left over go to the scalar pass. Returns the first column not done.
template <int Canaux>
BICUBIC_AVX2 int filtrerLigneAvx2(const unsigned char* s, const std::int32_t* indices,
                                  const std::int32_t* poids, Interieur inter, std::int16_t* sortie)
{
    static_assert(Canaux == 3 || Canaux == 4);
    const __m256i melange = melangeCanaux(Canaux);
    // Each 128-bit half holds two columns of four 16-bit values, the fourth empty with three channels.
    const __m128i serre = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    int i = inter.debut;
    for (; i + 4 <= inter.fin; i += 4)
    {
        const __m256i a = deuxColonnes(s, indices + i, poids + i, Canaux, melange);
        const __m256i b = deuxColonnes(s, indices + i + 2, poids + i + 2, Canaux, melange);
        // Columns i, i + 2 | i + 1, i + 3, put back in order.
        const __m256i mots = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);
        std::int16_t* d = sortie + Canaux * i;
        if constexpr (Canaux == 4)
        {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), mots);
        }
        else
        {
            // Twelve useful bytes per half; the second store covers the first one's four spare bytes.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                             _mm_shuffle_epi8(_mm256_castsi256_si128(mots), serre));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 6),
                             _mm_shuffle_epi8(_mm256_extracti128_si256(mots, 1), serre));
        }
    }
    return i;
}

// 8-bit rows: each column's four taps are one 32-bit word of the row, eight columns at a time.
BICUBIC_AVX2 int filtrerLigneAvx2Gris(const unsigned char* s, const std::int32_t* indices,
                                      const std::int32_t* poids, Interieur inter, std::int16_t* sortie)
{
    int i = inter.debut;
    const __m256i un = _mm256_set1_epi16(1);
    for (; i + 8 <= inter.fin; i += 8)
    {
        const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(indices + i));
        const __m256i v = _mm256_i32gather_epi32(reinterpret_cast<const int*>(s), idx, 1);
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(poids + i));
        const __m256i sommes = _mm256_madd_epi16(_mm256_maddubs_epi16(v, w), un);
        const __m128i mots =
            _mm_packs_epi32(_mm256_castsi256_si128(sommes), _mm256_extracti128_si256(sommes, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sortie + i), mots);
    }
    return i;
}

// Sixteen samples of four filtered rows, in 16-bit lanes (the sums fit), shifted to 8-bit scale.
BICUBIC_AVX2 inline __m256i seizeEchantillons(const std::int16_t* const lignes[4], const __m256i poids[4],
                                              int j)
{
    __m256i termes[4];
    for (int k = 0; k < 4; ++k)
        termes[k] =
            _mm256_mullo_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lignes[k] + j)), poids[k]);
    const __m256i somme =
        _mm256_add_epi16(_mm256_add_epi16(termes[0], termes[1]), _mm256_add_epi16(termes[2], termes[3]));
    return _mm256_srai_epi16(somme, 6);
}

// Four filtered rows into a destination row, 32 samples at a time; returns the first sample not done.
BICUBIC_AVX2 int combinerLignesAvx2(const std::int16_t* const lignes[4], const int poids[4], int n,
                                    unsigned char* d)
{
    __m256i v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = _mm256_set1_epi16(static_cast<std::int16_t>(poids[k]));
    int j = 0;
    for (; j + 32 <= n; j += 32)
    {
        // Negative sums saturate to 0, sums of 16384 and more to 255.
        const __m256i octets = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(seizeEchantillons(lignes, v, j), seizeEchantillons(lignes, v, j + 16)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), octets);
    }
    return j;
}

#endif

template <int Canaux> class Reechantillonneur
{
  public:
    Reechantillonneur(const CDib& source, bool vectoriel)
        : m_source(source), m_vectoriel(vectoriel && vectorielDisponible())
    {
    }

    void remplir(CDib& destination)
    {
        const int W = m_source.Width();
        const int H = m_source.Height();
        const int nW = destination.Width();
        const int nH = destination.Height();
        m_colonnes = construirePrises(W, nW);
        m_n = nW * Canaux;
        if (m_vectoriel)
            preparerVectoriel(W);
        const auto lignes = construirePrises(H, nH);

        // Four horizontally filtered source rows, each slot tagged with its row.
        m_cache.assign(4 * static_cast<std::size_t>(m_n + MARGE_LIGNE), 0);
        for (int& e : m_etiquette)
            e = -1;
        for (int i = 0; i < nH; ++i)
        {
            const Prises& p = lignes[i];
            // Four consecutive (clamped) rows never share a slot unless they are the same row.
            const std::int16_t* quatre[4];
            for (int k = 0; k < 4; ++k)
                quatre[k] = ligneFiltree(p.indice[k]);
            unsigned char* d = destination.PixelPtr(0, i);
            int fait = 0;
#if defined(BICUBIC_AVX2)
            if (m_vectoriel)
                fait = combinerLignesAvx2(quatre, p.poids, m_n, d);
#endif
            combinerLignes(quatre, p.poids, fait, m_n, d);
        }
    }

  private:
    void preparerVectoriel(int largeurSource)
    {
#if defined(BICUBIC_AVX2)
        m_interieur = colonnesInterieures<Canaux>(m_colonnes, largeurSource);
        m_indices.resize(m_colonnes.size());
        for (std::size_t i = 0; i < m_colonnes.size(); ++i)
            m_indices[i] = m_colonnes[i].indice[0];
        m_poids = poidsOctets(m_colonnes);
#else
        (void)largeurSource;
#endif
    }

    void filtrer(int y, std::int16_t* ligne)
    {
        const unsigned char* s = m_source.PixelPtr(0, y);
        const Prises* colonnes = m_colonnes.data();
        const int nW = static_cast<int>(m_colonnes.size());
        if (!m_vectoriel)
        {
            filtrerLigne<Canaux>(s, colonnes, 0, nW, ligne);
            return;
        }
#if defined(BICUBIC_AVX2)
        int suite = m_interieur.debut;
        if constexpr (Canaux == 1)
            suite = filtrerLigneAvx2Gris(s, m_indices.data(), m_poids.data(), m_interieur, ligne);
        else
            suite = filtrerLigneAvx2<Canaux>(s, m_indices.data(), m_poids.data(), m_interieur, ligne);
        filtrerLigne<Canaux>(s, colonnes, 0, m_interieur.debut, ligne);
        filtrerLigne<Canaux>(s, colonnes, suite, nW, ligne);
#endif
    }

    const std::int16_t* ligneFiltree(int y)
    {
        const int slot = y & 3;
        std::int16_t* ligne = m_cache.data() + static_cast<std::size_t>(slot) * (m_n + MARGE_LIGNE);
        if (m_etiquette[slot] != y)
        {
            filtrer(y, ligne);
            m_etiquette[slot] = y;
        }
        return ligne;
    }

    const CDib& m_source;
    const bool m_vectoriel;
    std::vector<Prises> m_colonnes;
    int m_n = 0;
    std::vector<std::int16_t> m_cache;
    int m_etiquette[4] = {-1, -1, -1, -1};
    Interieur m_interieur;
    std::vector<std::int32_t> m_indices;
    std::vector<std::int32_t> m_poids;
};

void reechantillonnerAvec(const CDib& source, CDib& destination, bool vectoriel)
{
    if (!source.IsOK() || !destination.IsOK())
        return;
    if (destination.Width() == 0 || destination.Height() == 0)
        return;
    if (source.Width() == 0 || source.Height() == 0 || source.BitCount() != destination.BitCount())
    {
        std::memset(destination.GetBits(), 0, destination.SizeImage());
        return;
    }
    switch (source.BitCount())
    {
    case 8:
        Reechantillonneur<1>(source, vectoriel).remplir(destination);
        break;
    case 24:
        Reechantillonneur<3>(source, vectoriel).remplir(destination);
        break;
    case 32:
        Reechantillonneur<4>(source, vectoriel).remplir(destination);
        break;
    default:
        std::memset(destination.GetBits(), 0, destination.SizeImage());
        break;
    }
}

} // namespace

bool vectorielDisponible()
{
#if defined(BICUBIC_AVX2)
    return avx2();
#else
    return false;
#endif
}

void reechantillonner(const CDib& source, CDib& destination)
{
    reechantillonnerAvec(source, destination, true);
}

void reechantillonnerScalaire(const CDib& source, CDib& destination)
{
    reechantillonnerAvec(source, destination, false);
}

} // namespace bicubic
