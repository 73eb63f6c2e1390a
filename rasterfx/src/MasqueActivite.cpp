/*
 * Computes the mean of a square window around each pixel of a row, and the absolute difference
 * between two rows. somme_lignes adds the window's rows column by column, glisse_sommes moves
 * those sums down one row without adding everything again, and moyennes then adds neighbouring
 * columns and divides.
 */
#include "MasqueActivite.h"

#include "ClonesSimd.h"

namespace sharpness
{

namespace
{

// Every window sum fits 16 bits, so the lanes stay narrow.
template <int R, int n>
inline void moyennes_fenetre(const std::uint16_t* __restrict col, int x0, int x1,
                             unsigned char* __restrict out)
{
    static_assert(n * 255 <= 0xFFFF, "window sums are kept on 16 bits");
    for (int x = x0; x <= x1; ++x)
    {
        // Reads col from x0 - R to x1 + R, so the caller must keep that margin inside the row. The
        // division truncates: column sums 100, 200 and 305 give 605 / 9 = 67.
        std::uint16_t s = 0;
        for (int k = -R; k <= R; ++k)
            s = static_cast<std::uint16_t>(s + col[x + k]);
        out[x] = static_cast<unsigned char>(s / n);
    }
}

} // namespace

// n must be at least 1, as the first row is copied without a test; 16 bits hold up to 257 rows of
// 255.
CLONES_SIMD void somme_lignes(const unsigned char* const* lignes, int n, int largeur, std::uint16_t* out)
{
    std::uint16_t* __restrict o = out;
    const unsigned char* __restrict premiere = lignes[0];
    for (int x = 0; x < largeur; ++x)
        o[x] = premiere[x];
    for (int k = 1; k < n; ++k)
    {
        const unsigned char* __restrict l = lignes[k];
        for (int x = 0; x < largeur; ++x)
            o[x] = static_cast<std::uint16_t>(o[x] + l[x]);
    }
}

// The leaving row must already be in the sums, or they would wrap below 0. Rows 10, 20, 30 make
// 60; with 40 entering and 10 leaving, 90.
CLONES_SIMD void glisse_sommes(const unsigned char* entre, const unsigned char* sort, int largeur,
                               std::uint16_t* sommes)
{
    const unsigned char* __restrict e = entre;
    const unsigned char* __restrict s = sort;
    std::uint16_t* __restrict c = sommes;
    for (int x = 0; x < largeur; ++x)
        c[x] = static_cast<std::uint16_t>(c[x] + e[x] - s[x]);
}

CLONES_SIMD void moyennes(int R, const std::uint16_t* col, int x0, int x1, unsigned char* out)
{
    // Turns R into a constant so that each window loop has a fixed length and divisor. Another
    // radius leaves out untouched.
    switch (R)
    {
    case 1:
        moyennes_fenetre<1, 9>(col, x0, x1, out);
        break;
    case 2:
        moyennes_fenetre<2, 25>(col, x0, x1, out);
        break;
    case 4:
        moyennes_fenetre<4, 81>(col, x0, x1, out);
        break;
    default:
        break;
    }
}

// The subtraction is done in int, so 10 - 200 gives 190 and not a wrapped byte.
CLONES_SIMD void ecarts(const unsigned char* a, const unsigned char* l, int x0, int x1, unsigned char* d)
{
    const unsigned char* __restrict ar = a;
    const unsigned char* __restrict lr = l;
    unsigned char* __restrict dr = d;
    for (int x = x0; x <= x1; ++x)
        dr[x] = static_cast<unsigned char>(std::abs(ar[x] - lr[x]));
}

} // namespace sharpness
