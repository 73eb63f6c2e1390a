#include "autobalance/AnalyseAE.h"

#include "AnalyseCommun.h"

#include "platform/row_slices.h"
#include "rasterlib/Dib.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace
{

bool formatRendu(const ALGImage& image)
{
    return image.dwFormat == ALG_FORMAT_BITMAP8 && image.nChannels == CANAUX && image.pPixels;
}

bool formatScan(const ALGImage& image)
{
    return image.dwFormat == ALG_FORMAT_PLANAR16 && image.nChannels == CANAUX && image.pPixels;
}

// A scan that announces its byte size must hold its three planes.
bool scanComplet(const ALGImage& scan)
{
    const std::uint64_t octets = std::uint64_t{scan.nWidth} * scan.nHeight * 2 * CANAUX;
    return !(scan.dwFlags & ALG_HAS_BYTE_SIZE) || scan.nByteSize >= octets;
}

std::uint32_t code10Echantillon(std::uint16_t sample)
{
    return std::min<std::uint32_t>(sample >> 2, 1023u);
}

bool tablesVides(const CAnalyseAE::SPhotoAE& photo)
{
    const unsigned char* debut = &photo.Tables[0][0];
    return std::all_of(debut, debut + sizeof photo.Tables, [](unsigned char o) { return o == 0; });
}

// Working tables read by the sample's top 14 bits, so the pixel loop needs no bound test: codes past
// 1023 read the last entry.
constexpr std::size_t NB_INDICES = 1u << 14;
// Rows below this many a thread are not worth one.
constexpr std::uint32_t LIGNES_MIN_PAR_TRANCHE = 128;

std::vector<unsigned char> tablesDeTravail(const CAnalyseAE::SPhotoAE& photo)
{
    constexpr int DERNIER = CAnalyseAE::TAILLE_TABLE - 1;
    std::vector<unsigned char> travail(3 * NB_INDICES);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < NB_INDICES; ++i)
        {
            const int code = static_cast<int>(std::min<std::size_t>(i, DERNIER));
            travail[c * NB_INDICES + i] = photo.Tables[c][std::min(4 * code / 3, DERNIER)];
        }
    return travail;
}

// What the rendering of a scan reads and writes: the rows are independent of each other.
struct SRendu
{
    std::array<std::uint16_t*, CANAUX> plans{};   // red, green, blue
    std::array<const unsigned char*, 3> tables{}; // red, green, blue, by sample >> 2
    // Positive film: each sample is first carried into the negative system, in place.
    const std::uint16_t* transposition = nullptr;
    unsigned char* bits = nullptr;
    std::size_t pas = 0;
    std::uint32_t largeur = 0;
    std::uint32_t hauteur = 0;
    // Scan row 0 is the bitmap's top row (the last in memory).
    bool parLeHaut = false;
};

void transposeLigne(const std::uint16_t* table, std::uint16_t* echantillons, std::size_t nombre)
{
    for (std::size_t x = 0; x < nombre; ++x)
        echantillons[x] = static_cast<std::uint16_t>(4 * table[code10Echantillon(echantillons[x])]);
}

// One row into 24-bit pixels (blue, green, red) from its pixel debut on, p at the row's start; the
// row's padding bytes are cleared.
void rendLigne(const SRendu& rendu, const std::uint16_t* __restrict lr, const std::uint16_t* __restrict lv,
               const std::uint16_t* __restrict lb, unsigned char* __restrict p, std::size_t debut = 0)
{
    const unsigned char* __restrict tr = rendu.tables[0];
    const unsigned char* __restrict tv = rendu.tables[1];
    const unsigned char* __restrict tb = rendu.tables[2];
    const std::uint32_t largeur = rendu.largeur;
    std::size_t x = debut;
    p += 3 * debut;
    if constexpr (std::endian::native == std::endian::little)
    {
        // Four pixels as one 64-bit and one 32-bit word.
        for (; x + 4 <= largeur; x += 4, p += 12)
        {
            const std::uint64_t b0 = tb[lb[x] >> 2], v0 = tv[lv[x] >> 2], r0 = tr[lr[x] >> 2];
            const std::uint64_t b1 = tb[lb[x + 1] >> 2], v1 = tv[lv[x + 1] >> 2], r1 = tr[lr[x + 1] >> 2];
            const std::uint64_t b2 = tb[lb[x + 2] >> 2], v2 = tv[lv[x + 2] >> 2], r2 = tr[lr[x + 2] >> 2];
            const std::uint32_t b3 = tb[lb[x + 3] >> 2], v3 = tv[lv[x + 3] >> 2], r3 = tr[lr[x + 3] >> 2];
            const std::uint64_t debut =
                b0 | v0 << 8 | r0 << 16 | b1 << 24 | v1 << 32 | r1 << 40 | b2 << 48 | v2 << 56;
            const std::uint32_t fin = static_cast<std::uint32_t>(r2) | b3 << 8 | v3 << 16 | r3 << 24;
            std::memcpy(p, &debut, sizeof debut);
            std::memcpy(p + sizeof debut, &fin, sizeof fin);
        }
    }
    for (; x < largeur; ++x, p += 3)
    {
        p[0] = tb[lb[x] >> 2];
        p[1] = tv[lv[x] >> 2];
        p[2] = tr[lr[x] >> 2];
    }
    const std::size_t remplis = std::size_t{3} * largeur;
    std::memset(p, 0, rendu.pas - remplis);
}

// Where the processor has 512-bit byte permutes (asked at run time), 64 pixels a step: a table's
// first 1024 entries are eight 128-byte blocks, each looked up by a permute, the sample's block
// chosen by masks; samples past 1023 read entry 1023, as every working table's entries past it hold.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

bool vbmi()
{
    static const bool present = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return present;
}

// Where each byte of 64 pixels' 192 bytes comes from: blue and green through one permute of the two,
// red through another under a mask.
struct SEntrelacement
{
    alignas(64) unsigned char bleuVert[3][64]{};
    alignas(64) unsigned char rouge[3][64]{};
    std::uint64_t masqueRouge[3]{};
};

constexpr SEntrelacement entrelacement()
{
    SEntrelacement e;
    for (int bloc = 0; bloc < 3; ++bloc)
        for (int i = 0; i < 64; ++i)
        {
            const int octet = 64 * bloc + i;
            const auto pixel = static_cast<unsigned char>(octet / 3);
            switch (octet % 3)
            {
            case 0:
                e.bleuVert[bloc][i] = pixel;
                break;
            case 1:
                e.bleuVert[bloc][i] = static_cast<unsigned char>(64 + pixel);
                break;
            default:
                e.rouge[bloc][i] = pixel;
                e.masqueRouge[bloc] |= std::uint64_t{1} << i;
            }
        }
    return e;
}

constexpr SEntrelacement ENTRELACEMENT = entrelacement();

// The low bytes of 64 16-bit values held in two registers.
alignas(64) constexpr std::array<unsigned char, 64> OCTETS_BAS = []
{
    std::array<unsigned char, 64> octets{};
    for (int i = 0; i < 64; ++i)
        octets[static_cast<std::size_t>(i)] = static_cast<unsigned char>(2 * i);
    return octets;
}();

// GCC 12's 512-bit intrinsics start from a value left undefined on purpose, which it then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// The entries of a table's 128-byte block k at 64 indices (their low 7 bits).
VBMI inline __attribute__((always_inline)) __m512i bloc(const unsigned char* table, int k, __m512i indices)
{
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(table + 128 * k), indices,
                                    _mm512_loadu_si512(table + 128 * k + 64));
}

// The bytes of 64 samples through a table.
VBMI inline __attribute__((always_inline)) __m512i consulte64(const unsigned char* table,
                                                              const std::uint16_t* echantillons)
{
    const __m512i derniere = _mm512_set1_epi16(1023);
    const __m512i a = _mm512_min_epu16(_mm512_srli_epi16(_mm512_loadu_si512(echantillons), 2), derniere);
    const __m512i b = _mm512_min_epu16(_mm512_srli_epi16(_mm512_loadu_si512(echantillons + 32), 2), derniere);
    const __m512i bas = _mm512_load_si512(OCTETS_BAS.data());
    const __m512i indices = _mm512_permutex2var_epi8(a, bas, b);
    const __m512i blocs = _mm512_permutex2var_epi8(_mm512_srli_epi16(a, 7), bas, _mm512_srli_epi16(b, 7));
    const __mmask64 m0 = _mm512_test_epi8_mask(blocs, _mm512_set1_epi8(1));
    const __mmask64 m1 = _mm512_test_epi8_mask(blocs, _mm512_set1_epi8(2));
    const __mmask64 m2 = _mm512_test_epi8_mask(blocs, _mm512_set1_epi8(4));
    // Neighbouring samples of a picture mostly lie in one or two neighbouring blocks: only the blocks
    // they can be in are looked up, two when the blocks' upper bits agree, four when the top one does.
    constexpr __mmask64 TOUS = ~__mmask64{0};
    const bool m2Uni = m2 == 0 || m2 == TOUS;
    if (m2Uni)
    {
        const int k = m2 ? 4 : 0;
        if (m1 == 0 || m1 == TOUS)
        {
            const int paire = k + (m1 ? 2 : 0);
            if (m0 == 0 || m0 == TOUS)
                return bloc(table, paire + (m0 ? 1 : 0), indices);
            return _mm512_mask_mov_epi8(bloc(table, paire, indices), m0, bloc(table, paire + 1, indices));
        }
        const __m512i premiers =
            _mm512_mask_mov_epi8(bloc(table, k, indices), m0, bloc(table, k + 1, indices));
        const __m512i derniers =
            _mm512_mask_mov_epi8(bloc(table, k + 2, indices), m0, bloc(table, k + 3, indices));
        return _mm512_mask_mov_epi8(premiers, m1, derniers);
    }
    const __m512i b01 = _mm512_mask_mov_epi8(bloc(table, 0, indices), m0, bloc(table, 1, indices));
    const __m512i b23 = _mm512_mask_mov_epi8(bloc(table, 2, indices), m0, bloc(table, 3, indices));
    const __m512i b45 = _mm512_mask_mov_epi8(bloc(table, 4, indices), m0, bloc(table, 5, indices));
    const __m512i b67 = _mm512_mask_mov_epi8(bloc(table, 6, indices), m0, bloc(table, 7, indices));
    return _mm512_mask_mov_epi8(_mm512_mask_mov_epi8(b01, m1, b23), m2, _mm512_mask_mov_epi8(b45, m1, b67));
}

// One row as rendLigne makes it, 64 pixels a step, its last few by rendLigne.
VBMI void rendLigneVbmi(const SRendu& rendu, const std::uint16_t* lr, const std::uint16_t* lv,
                        const std::uint16_t* lb, unsigned char* ligne)
{
    const std::uint32_t largeur = rendu.largeur;
    std::uint32_t x = 0;
    for (unsigned char* p = ligne; x + 64 <= largeur; x += 64, p += 192)
    {
        const __m512i bleu = consulte64(rendu.tables[2], lb + x);
        const __m512i vert = consulte64(rendu.tables[1], lv + x);
        const __m512i rouge = consulte64(rendu.tables[0], lr + x);
        for (int bloc = 0; bloc < 3; ++bloc)
        {
            const __m512i bv =
                _mm512_permutex2var_epi8(bleu, _mm512_load_si512(ENTRELACEMENT.bleuVert[bloc]), vert);
            _mm512_storeu_si512(p + 64 * bloc, _mm512_mask_permutexvar_epi8(
                                                   bv, ENTRELACEMENT.masqueRouge[bloc],
                                                   _mm512_load_si512(ENTRELACEMENT.rouge[bloc]), rouge));
        }
    }
    rendLigne(rendu, lr, lv, lb, ligne, x);
}

#pragma GCC diagnostic pop

// Where the processor has 256-bit integer vectors (asked at run time), 16 pixels a step: the indices
// shifted in one vector per plane, each entry read into a byte of a vector, the three vectors
// interleaved by byte shuffles into 48 bytes.
#define AVX2 __attribute__((target("avx2")))

bool avx2()
{
    static const bool present = __builtin_cpu_supports("avx2");
    return present;
}

// The bytes of 16 samples through a table.
AVX2 inline __attribute__((always_inline)) __m128i consulte16(const unsigned char* table,
                                                              const std::uint16_t* echantillons)
{
    const __m256i indices =
        _mm256_srli_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(echantillons)), 2);
    const __m128i bas = _mm256_castsi256_si128(indices);
    const __m128i haut = _mm256_extracti128_si256(indices, 1);
    const std::uint64_t q[4] = {static_cast<std::uint64_t>(_mm_cvtsi128_si64(bas)),
                                static_cast<std::uint64_t>(_mm_extract_epi64(bas, 1)),
                                static_cast<std::uint64_t>(_mm_cvtsi128_si64(haut)),
                                static_cast<std::uint64_t>(_mm_extract_epi64(haut, 1))};
    __m128i octets = _mm_cvtsi32_si128(table[q[0] & 0xFFFF]);
    octets = _mm_insert_epi8(octets, table[(q[0] >> 16) & 0xFFFF], 1);
    octets = _mm_insert_epi8(octets, table[(q[0] >> 32) & 0xFFFF], 2);
    octets = _mm_insert_epi8(octets, table[q[0] >> 48], 3);
    octets = _mm_insert_epi8(octets, table[q[1] & 0xFFFF], 4);
    octets = _mm_insert_epi8(octets, table[(q[1] >> 16) & 0xFFFF], 5);
    octets = _mm_insert_epi8(octets, table[(q[1] >> 32) & 0xFFFF], 6);
    octets = _mm_insert_epi8(octets, table[q[1] >> 48], 7);
    octets = _mm_insert_epi8(octets, table[q[2] & 0xFFFF], 8);
    octets = _mm_insert_epi8(octets, table[(q[2] >> 16) & 0xFFFF], 9);
    octets = _mm_insert_epi8(octets, table[(q[2] >> 32) & 0xFFFF], 10);
    octets = _mm_insert_epi8(octets, table[q[2] >> 48], 11);
    octets = _mm_insert_epi8(octets, table[q[3] & 0xFFFF], 12);
    octets = _mm_insert_epi8(octets, table[(q[3] >> 16) & 0xFFFF], 13);
    octets = _mm_insert_epi8(octets, table[(q[3] >> 32) & 0xFFFF], 14);
    octets = _mm_insert_epi8(octets, table[q[3] >> 48], 15);
    return octets;
}

// For each 16 bytes of 16 pixels' 48, which byte of each channel's 16 goes where (-1: none).
struct SEntrelacement16
{
    alignas(16) signed char canal[3][3][16]{}; // [block][blue, green, red]
};

constexpr SEntrelacement16 entrelacement16()
{
    SEntrelacement16 e;
    for (int bloc = 0; bloc < 3; ++bloc)
        for (int i = 0; i < 16; ++i)
        {
            const int octet = 16 * bloc + i;
            for (int c = 0; c < 3; ++c)
                e.canal[bloc][c][i] = static_cast<signed char>(octet % 3 == c ? octet / 3 : -1);
        }
    return e;
}

constexpr SEntrelacement16 ENTRELACEMENT16 = entrelacement16();

// One row as rendLigne makes it, 16 pixels a step, its last few by rendLigne.
AVX2 void rendLigneAvx2(const SRendu& rendu, const std::uint16_t* lr, const std::uint16_t* lv,
                        const std::uint16_t* lb, unsigned char* ligne)
{
    const std::uint32_t largeur = rendu.largeur;
    std::uint32_t x = 0;
    for (unsigned char* p = ligne; x + 16 <= largeur; x += 16, p += 48)
    {
        const __m128i canaux[3] = {consulte16(rendu.tables[2], lb + x), consulte16(rendu.tables[1], lv + x),
                                   consulte16(rendu.tables[0], lr + x)};
        for (int bloc = 0; bloc < 3; ++bloc)
        {
            const auto& places = ENTRELACEMENT16.canal[bloc];
            const __m128i bleu =
                _mm_shuffle_epi8(canaux[0], _mm_load_si128(reinterpret_cast<const __m128i*>(places[0])));
            const __m128i vert =
                _mm_shuffle_epi8(canaux[1], _mm_load_si128(reinterpret_cast<const __m128i*>(places[1])));
            const __m128i rouge =
                _mm_shuffle_epi8(canaux[2], _mm_load_si128(reinterpret_cast<const __m128i*>(places[2])));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * bloc),
                             _mm_or_si128(bleu, _mm_or_si128(vert, rouge)));
        }
    }
    rendLigne(rendu, lr, lv, lb, ligne, x);
}
#else
bool vbmi()
{
    return false;
}
#endif

void rendLignes(const SRendu& rendu, std::uint32_t debut, std::uint32_t fin)
{
#if defined(VBMI)
    const bool large = vbmi();
    const bool moyen = avx2();
#endif
    for (std::uint32_t r = debut; r < fin; ++r)
    {
        const std::size_t ligne = rendu.parLeHaut ? rendu.hauteur - 1 - r : r;
        const std::size_t decalage = std::size_t{r} * rendu.largeur;
        std::uint16_t* lr = rendu.plans[0] + decalage;
        std::uint16_t* lv = rendu.plans[1] + decalage;
        std::uint16_t* lb = rendu.plans[2] + decalage;
        if (rendu.transposition)
            for (std::uint16_t* l : {lr, lv, lb})
                transposeLigne(rendu.transposition, l, rendu.largeur);
#if defined(VBMI)
        if (large)
        {
            rendLigneVbmi(rendu, lr, lv, lb, rendu.bits + ligne * rendu.pas);
            continue;
        }
        if (moyen)
        {
            rendLigneAvx2(rendu, lr, lv, lb, rendu.bits + ligne * rendu.pas);
            continue;
        }
#endif
        rendLigne(rendu, lr, lv, lb, rendu.bits + ligne * rendu.pas);
    }
}

// A bitmap laid over the scan's own samples: the planes transposed whole first, then each pixel's
// samples read before its bytes are written, row after row on the calling thread.
void rendSurLeScan(const SRendu& rendu)
{
    const std::size_t plan = std::size_t{rendu.largeur} * rendu.hauteur;
    if (rendu.transposition)
        for (std::uint16_t* echantillons : rendu.plans)
            transposeLigne(rendu.transposition, echantillons, plan);
    for (std::uint32_t r = 0; r < rendu.hauteur; ++r)
    {
        const std::size_t ligne = rendu.parLeHaut ? rendu.hauteur - 1 - r : r;
        unsigned char* p = rendu.bits + ligne * rendu.pas;
        const std::size_t debut = std::size_t{r} * rendu.largeur;
        for (std::uint32_t x = 0; x < rendu.largeur; ++x, p += 3)
        {
            const unsigned char b = rendu.tables[2][rendu.plans[2][debut + x] >> 2];
            const unsigned char v = rendu.tables[1][rendu.plans[1][debut + x] >> 2];
            const unsigned char r = rendu.tables[0][rendu.plans[0][debut + x] >> 2];
            p[0] = b;
            p[1] = v;
            p[2] = r;
        }
    }
}

} // namespace

bool CAnalyseAE::LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param, ALGImage* out,
                                 [[maybe_unused]] SParamSortieRenderScan* output)
{
    SPhotoAE* photo = Photo(index);
    if (!photo || !out || !scan || !formatRendu(*out) || !formatScan(*scan) || out->nWidth != scan->nWidth ||
        out->nHeight != scan->nHeight || out->nWidth == 0 || out->nHeight == 0 || !scanComplet(*scan) ||
        out->nWidth > CDib::DIMENSION_MAX || out->nHeight > CDib::DIMENSION_MAX)
        return false;
    const std::uint32_t largeur = out->nWidth;
    const std::uint32_t hauteur = out->nHeight;
    // The bitmap is laid over the caller's buffer: it must hold every 24-bit row.
    if (std::uint64_t{out->nByteSize} < static_cast<std::uint64_t>(CDib::ScanBytes(largeur, 24)) * hauteur)
        return false;
    // Tables never filled (by a prescan rendering or by the caller through the photo's data)
    // would render black: a host that scans without rendering the prescan first gets the
    // analysed picture; a photo never analysed has nothing to render through and is refused.
    if (tablesVides(*photo) && !RempliTablesDeLAnalyse(*photo))
        return false;

    const std::size_t plan = std::size_t{largeur} * hauteur;
    std::uint16_t* rouge = static_cast<std::uint16_t*>(scan->pPixels);
    SRendu rendu;
    rendu.plans = {rouge, rouge + plan, rouge + 2 * plan};
    rendu.transposition = EstPositif() ? m_Calculateur.TranspositionSystemeNega() : nullptr;
    rendu.bits = static_cast<unsigned char*>(out->pPixels);
    rendu.pas = static_cast<std::size_t>(CDib::ScanBytes(largeur, 24));
    rendu.largeur = largeur;
    rendu.hauteur = hauteur;
    rendu.parLeHaut = (param && param->Option1 != 0) != (m_Document == analyse::DOC_APS);
    const std::vector<unsigned char> tables = tablesDeTravail(*photo);
    rendu.tables = {tables.data(), tables.data() + NB_INDICES, tables.data() + 2 * NB_INDICES};

    const auto debutSortie = reinterpret_cast<std::uintptr_t>(rendu.bits);
    const auto debutScan = reinterpret_cast<std::uintptr_t>(rouge);
    const bool recouvre = debutSortie < debutScan + 3 * plan * sizeof(std::uint16_t) &&
                          debutScan < debutSortie + rendu.pas * hauteur;
    if (recouvre)
        rendSurLeScan(rendu);
    else
        platform::split_rows(hauteur, LIGNES_MIN_PAR_TRANCHE,
                             [&rendu](std::uint32_t debut, std::uint32_t fin)
                             { rendLignes(rendu, debut, fin); });
    return true;
}
