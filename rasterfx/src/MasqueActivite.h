#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sharpness
{

// An 8-bit plane: rows in memory order, stride bytes apart. A ring keeps only
// the last (anneau + 1) rows, anneau + 1 a power of two; a whole plane has anneau -1.
struct Plan
{
    const unsigned char* data;
    int stride;
    int largeur;
    int hauteur;
    int anneau = -1;

    const unsigned char* ligne(int y) const { return data + static_cast<long>(y & anneau) * stride; }
};

using TableRatio = std::array<std::array<unsigned char, 256>, 256>;

// Sum of 2 R + 1 rows centred on y, for every column (the caller keeps the rows inside the plane).
// The loops below use restrict pointers so that they vectorise: byte stores could
// otherwise alias every other pointer.
template <int R> void sommes_verticales(const Plan& p, int y, std::uint16_t* __restrict out)
{
    const unsigned char* __restrict premiere = p.ligne(y - R);
    const int w = p.largeur;
    for (int x = 0; x < w; ++x)
        out[x] = premiere[x];
    for (int k = -R + 1; k <= R; ++k)
    {
        const unsigned char* __restrict l = p.ligne(y + k);
        for (int x = 0; x < w; ++x)
            out[x] = static_cast<std::uint16_t>(out[x] + l[x]);
    }
}

// Column sums of 2 R + 1 rows that follow a pass going down one row at a time:
// the row entering minus the row leaving (16-bit wrap-around cancels out in the
// sum), or a full sum after a jump.
template <int R> class SommesColonnes
{
  public:
    explicit SommesColonnes(int largeur) : m_Sommes(static_cast<std::size_t>(largeur), 0) {}

    const std::uint16_t* centrees_sur(const Plan& p, int y)
    {
        if (y == m_Derniere + 1)
        {
            const unsigned char* __restrict entre = p.ligne(y + R);
            const unsigned char* __restrict sort = p.ligne(y - R - 1);
            std::uint16_t* __restrict c = m_Sommes.data();
            for (int x = 0; x < p.largeur; ++x)
                c[x] = static_cast<std::uint16_t>(c[x] + entre[x] - sort[x]);
        }
        else
        {
            sommes_verticales<R>(p, y, m_Sommes.data());
        }
        m_Derniere = y;
        return m_Sommes.data();
    }

  private:
    std::vector<std::uint16_t> m_Sommes;
    int m_Derniere = -2;
};

// Window means for columns x0 .. x1: (2 R + 1)^2 sums divided by n (every mean fits a byte).
template <int R, int n>
void moyennes(const std::uint16_t* __restrict col, int x0, int x1, unsigned char* __restrict out)
{
    static_assert((2 * R + 1) * (2 * R + 1) * 255 <= 0xFFFF, "window sums are kept on 16 bits");
    for (int x = x0; x <= x1; ++x)
    {
        std::uint16_t s = 0;
        for (int k = -R; k <= R; ++k)
            s = static_cast<std::uint16_t>(s + col[x + k]);
        out[x] = static_cast<unsigned char>(s / n);
    }
}

// The activity mask, one row at a time in memory order: A is the local mean over
// (2 RA + 1)^2 for rows and columns bordA .. size - 1 - bordA, D = |A - L|, and
// M = ratio[(5 x 5 sum of D) / 25][A] for rows and columns bordM .. size - 1 - bordM;
// everything outside those ranges is 0. emit(y, row) gets every row 0 .. h - 1
// once, in order; A and D live in small row rings instead of full planes.
// prepare(y) runs before row y of A is computed, so that a ring L can fill the
// rows up to y + RA + 1 just in time.
template <int RA, class Prepare, class Emit>
void masque_par_lignes(const Plan& L, int bordA, int bordM, const TableRatio& ratio, Prepare&& prepare,
                       Emit&& emit)
{
    constexpr int N = (2 * RA + 1) * (2 * RA + 1);
    constexpr int ANNEAU = 8;
    const int w = L.largeur;
    const int h = L.hauteur;
    const std::size_t uw = static_cast<std::size_t>(w);
    std::vector<unsigned char> A(ANNEAU * uw, 0);
    std::vector<unsigned char> D(ANNEAU * uw, 0);
    std::vector<unsigned char> M(uw, 0);
    SommesColonnes<RA> sommes(w);
    std::vector<std::uint16_t> colD(uw, 0);
    std::vector<unsigned char> moyenneD(uw, 0);

    auto ligneA = [&](int y) { return A.data() + static_cast<std::size_t>(y % ANNEAU) * uw; };
    auto ligneD = [&](int y) { return D.data() + static_cast<std::size_t>(y % ANNEAU) * uw; };

    auto produitAD = [&](int y)
    {
        unsigned char* a = ligneA(y);
        unsigned char* d = ligneD(y);
        std::memset(a, 0, uw);
        std::memset(d, 0, uw);
        if (y < bordA || y > h - 1 - bordA || bordA > w - 1 - bordA)
            return;
        moyennes<RA, N>(sommes.centrees_sur(L, y), bordA, w - 1 - bordA, a);
        const unsigned char* __restrict l = L.ligne(y);
        const unsigned char* __restrict ar = a;
        unsigned char* __restrict dr = d;
        for (int x = bordA; x <= w - 1 - bordA; ++x)
            dr[x] = static_cast<unsigned char>(std::abs(ar[x] - l[x]));
    };

    auto produitM = [&](int y)
    {
        std::memset(M.data(), 0, uw);
        if (y >= bordM && y <= h - 1 - bordM && bordM <= w - 1 - bordM)
        {
            // Rows y - 2 .. y + 2 of D are the last five produced.
            const unsigned char* __restrict d0 = ligneD(y - 2);
            const unsigned char* __restrict d1 = ligneD(y - 1);
            const unsigned char* __restrict d2 = ligneD(y);
            const unsigned char* __restrict d3 = ligneD(y + 1);
            const unsigned char* __restrict d4 = ligneD(y + 2);
            std::uint16_t* __restrict cd = colD.data();
            for (int x = 0; x < w; ++x)
                cd[x] = static_cast<std::uint16_t>(d0[x] + d1[x] + d2[x] + d3[x] + d4[x]);
            unsigned char* __restrict dm = moyenneD.data();
            moyennes<2, 25>(cd, bordM, w - 1 - bordM, dm);
            const unsigned char* a = ligneA(y);
            for (int x = bordM; x <= w - 1 - bordM; ++x)
                M[x] = ratio[dm[x]][a[x]];
        }
        emit(y, static_cast<const unsigned char*>(M.data()));
    };

    for (int y = 0; y < h; ++y)
    {
        prepare(y);
        produitAD(y);
        if (y >= 2)
            produitM(y - 2);
    }
    // The last two rows lie inside every border.
    for (int y = std::max(0, h - 2); y < h; ++y)
    {
        std::memset(M.data(), 0, uw);
        emit(y, static_cast<const unsigned char*>(M.data()));
    }
}

} // namespace sharpness
