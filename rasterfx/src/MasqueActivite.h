#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sharpness
{

// An 8-bit plane: rows in memory order, stride bytes apart.
struct Plan
{
    const unsigned char* data;
    int stride;
    int largeur;
    int hauteur;

    const unsigned char* ligne(int y) const { return data + static_cast<long>(y) * stride; }
};

using TableRatio = std::array<std::array<unsigned char, 256>, 256>;

// Sum of 2 R + 1 rows centred on y, for every column (the caller keeps the rows inside the plane).
template <int R>
void sommes_verticales(const Plan& p, int y, std::uint16_t* out)
{
    const unsigned char* premiere = p.ligne(y - R);
    for (int x = 0; x < p.largeur; ++x)
        out[x] = premiere[x];
    for (int k = -R + 1; k <= R; ++k)
    {
        const unsigned char* l = p.ligne(y + k);
        for (int x = 0; x < p.largeur; ++x)
            out[x] = static_cast<std::uint16_t>(out[x] + l[x]);
    }
}

// Sum of 2 R + 1 column sums centred on x.
template <int R>
inline int somme_horizontale(const std::uint16_t* col, int x)
{
    int s = 0;
    for (int k = -R; k <= R; ++k)
        s += col[x + k];
    return s;
}

// The activity mask, one row at a time in memory order: A is the local mean over
// (2 RA + 1)^2 for rows and columns bordA .. size - 1 - bordA, D = |A - L|, and
// M = ratio[(5 x 5 sum of D) / 25][A] for rows and columns bordM .. size - 1 - bordM;
// everything outside those ranges is 0. emit(y, row) gets every row 0 .. h - 1
// once, in order; A and D live in small row rings instead of full planes.
template <int RA, class Emit>
void masque_par_lignes(const Plan& L, int bordA, int bordM, const TableRatio& ratio, Emit&& emit)
{
    constexpr int N = (2 * RA + 1) * (2 * RA + 1);
    constexpr int ANNEAU = 8;
    const int w = L.largeur;
    const int h = L.hauteur;
    const std::size_t uw = static_cast<std::size_t>(w);
    std::vector<unsigned char> A(ANNEAU * uw, 0);
    std::vector<unsigned char> D(ANNEAU * uw, 0);
    std::vector<unsigned char> M(uw, 0);
    std::vector<std::uint16_t> col(uw, 0);
    std::vector<std::uint16_t> colD(uw, 0);

    auto ligneA = [&](int y) { return A.data() + static_cast<std::size_t>(y % ANNEAU) * uw; };
    auto ligneD = [&](int y) { return D.data() + static_cast<std::size_t>(y % ANNEAU) * uw; };

    auto produitAD = [&](int y) {
        unsigned char* a = ligneA(y);
        unsigned char* d = ligneD(y);
        std::memset(a, 0, uw);
        std::memset(d, 0, uw);
        if (y < bordA || y > h - 1 - bordA || bordA > w - 1 - bordA)
            return;
        sommes_verticales<RA>(L, y, col.data());
        const unsigned char* l = L.ligne(y);
        for (int x = bordA; x <= w - 1 - bordA; ++x)
        {
            const int moyenne = somme_horizontale<RA>(col.data(), x) / N;
            a[x] = static_cast<unsigned char>(moyenne);
            d[x] = static_cast<unsigned char>(std::abs(moyenne - l[x]));
        }
    };

    auto produitM = [&](int y) {
        std::memset(M.data(), 0, uw);
        if (y >= bordM && y <= h - 1 - bordM && bordM <= w - 1 - bordM)
        {
            // Rows y - 2 .. y + 2 of D are the last five produced.
            const unsigned char* d[5] = {ligneD(y - 2), ligneD(y - 1), ligneD(y), ligneD(y + 1), ligneD(y + 2)};
            for (int x = 0; x < w; ++x)
                colD[x] = static_cast<std::uint16_t>(d[0][x] + d[1][x] + d[2][x] + d[3][x] + d[4][x]);
            const unsigned char* a = ligneA(y);
            for (int x = bordM; x <= w - 1 - bordM; ++x)
                M[x] = ratio[somme_horizontale<2>(colD.data(), x) / 25][a[x]];
        }
        emit(y, static_cast<const unsigned char*>(M.data()));
    };

    for (int y = 0; y < h; ++y)
    {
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
