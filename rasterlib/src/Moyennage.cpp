/*
 * Averages blocks of 2 x 2 pixels from two source rows into one result row, for 1 or 3 bytes a
 * pixel. ligne2x2 lets AVX2 code do as many pixels as its loads and stores allow, then pixels2x2
 * finishes from the count returned. Both paths sum four samples and shift right by 2, so they must
 * round alike or a row would change where one takes over.
 */
#include "Moyennage.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Enables AVX2 for the marked functions alone, so the rest still runs on older processors. They
// may be called only after avx2() has returned true.
#define MOYENNAGE_AVX2 __attribute__((target("avx2")))
#endif

namespace moyennage
{

namespace
{

// Result pixels [debut, nW).
void pixels2x2(const unsigned char* haut, const unsigned char* bas, unsigned char* d, int debut, int nW,
               int octets)
{
    // Another count than 3 is taken as one byte a pixel; CDib::Moyennage2x2 passes only 1 or 3.
    if (octets == 3)
    {
        for (int x = debut; x < nW; ++x)
        {
            const unsigned char* h = haut + 6 * x;
            const unsigned char* b = bas + 6 * x;
            unsigned char* r = d + 3 * x;
            // Sums are made in int, at most 4 * 255 = 1020, and rounded down: 10, 11, 11 and 11
            // give 43 >> 2 = 10.
            r[0] = static_cast<unsigned char>((h[0] + h[3] + b[0] + b[3]) >> 2);
            r[1] = static_cast<unsigned char>((h[1] + h[4] + b[1] + b[4]) >> 2);
            r[2] = static_cast<unsigned char>((h[2] + h[5] + b[2] + b[5]) >> 2);
        }
        return;
    }
    for (int x = debut; x < nW; ++x)
        d[x] = static_cast<unsigned char>((haut[2 * x] + haut[2 * x + 1] + bas[2 * x] + bas[2 * x + 1]) >> 2);
}

#if defined(MOYENNAGE_AVX2)

bool avx2()
{
    // The processor is asked once and the answer kept for later rows.
    static const bool present = __builtin_cpu_supports("avx2");
    return present;
}

// 24 bits: twelve source bytes per 128-bit half make two result pixels, each channel's two
// samples of a row side by side so that one multiply-add of bytes sums them.
MOYENNAGE_AVX2 __m256i sommesLigne24(const unsigned char* s, __m256i melange, __m256i un)
{
    // The second load starts at byte 12, not 16, so that each half begins on a pixel and holds
    // four whole ones.
    const __m256i v =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12)), 1);
    // Multiplying by 1 makes this a plain sum of neighbouring bytes, at most 510, far from the
    // 16-bit saturation limit.
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(v, melange), un);
}

// Returns the first result pixel not done.
MOYENNAGE_AVX2 int ligne24Avx2(const unsigned char* haut, const unsigned char* bas, unsigned char* d, int nW)
{
    // Pairs blue with blue, green with green and red with red of two neighbouring pixels: bytes 0
    // and 3, 1 and 4, 2 and 5. The -1 entries give zero in the four unused places.
    const __m256i melange = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1, 0, 3, 1, 4,
                                             2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1);
    const __m256i un = _mm256_set1_epi8(1);
    int x = 0;
    // The loads reach 28 bytes past 6x in a source row of 6 nW bytes or more; each 8-byte store
    // reaches two bytes past its pixels, which the next store or the scalar tail writes again.
    for (; 6 * x + 28 <= 6 * nW && 3 * x + 14 <= 3 * nW; x += 4)
    {
        const __m256i somme = _mm256_add_epi16(sommesLigne24(haut + 6 * x, melange, un),
                                               sommesLigne24(bas + 6 * x, melange, un));
        // After the shift a value is at most 1020 >> 2 = 255, so the saturating pack clips
        // nothing.
        const __m256i octets = _mm256_packus_epi16(_mm256_srli_epi16(somme, 2), _mm256_setzero_si256());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x), _mm256_castsi256_si128(octets));
        // Each half yields 6 useful bytes, so the second pair of pixels goes 6 bytes further on.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 3 * x + 6), _mm256_extracti128_si256(octets, 1));
    }
    return x;
}

MOYENNAGE_AVX2 __m256i sommesLigne8(const unsigned char* s, __m256i un)
{
    return _mm256_maddubs_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)), un);
}

MOYENNAGE_AVX2 int ligne8Avx2(const unsigned char* haut, const unsigned char* bas, unsigned char* d, int nW)
{
    const __m256i un = _mm256_set1_epi8(1);
    int x = 0;
    // Each turn reads exactly 64 bytes of both source rows and writes 32, so nothing passes the
    // row's end.
    for (; x + 32 <= nW; x += 32)
    {
        const __m256i a = _mm256_add_epi16(sommesLigne8(haut + 2 * x, un), sommesLigne8(bas + 2 * x, un));
        const __m256i b =
            _mm256_add_epi16(sommesLigne8(haut + 2 * x + 32, un), sommesLigne8(bas + 2 * x + 32, un));
        // The pack works inside each 128-bit half and leaves the quarters as a, b, a, b; 0xD8
        // exchanges the middle two to restore pixel order.
        const __m256i octets = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_srli_epi16(a, 2), _mm256_srli_epi16(b, 2)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), octets);
    }
    return x;
}

#endif

} // namespace

bool vectorielDisponible()
{
#if defined(MOYENNAGE_AVX2)
    return avx2();
#else
    return false;
#endif
}

void ligne2x2(const unsigned char* haut, const unsigned char* bas, unsigned char* d, int nW, int octets)
{
    int fait = 0;
#if defined(MOYENNAGE_AVX2)
    if (avx2())
        fait = octets == 3 ? ligne24Avx2(haut, bas, d, nW) : ligne8Avx2(haut, bas, d, nW);
#endif
    // Takes up the remaining pixels: for nW = 100 at 8 bits the vector loop stops at 96 and this
    // does 4. Without AVX2 it starts at 0 and does the whole row.
    pixels2x2(haut, bas, d, fait, nW, octets);
}

void ligne2x2Scalaire(const unsigned char* haut, const unsigned char* bas, unsigned char* d, int nW,
                      int octets)
{
    // Starting at 0 keeps the whole row on the scalar path, even where AVX2 is present.
    pixels2x2(haut, bas, d, 0, nW, octets);
}

} // namespace moyennage
