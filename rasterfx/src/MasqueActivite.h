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

// Row primitives, each with an AVX2 build beside the baseline one.
// out = sum of the n rows, for every column.
void somme_lignes(const unsigned char* const* lignes, int n, int largeur, std::uint16_t* out);
// Column sums moved down one row: plus the row entering, minus the row leaving
// (16-bit wrap-around cancels out in the sum).
void glisse_sommes(const unsigned char* entre, const unsigned char* sort, int largeur, std::uint16_t* sommes);
// out[x] = (sum of the 2 R + 1 column sums centred on x) / (2 R + 1)^2 for x0 .. x1; R is 1, 2 or 4.
void moyennes(int R, const std::uint16_t* col, int x0, int x1, unsigned char* out);
// d[x] = |a[x] - l[x]| for x0 .. x1.
void ecarts(const unsigned char* a, const unsigned char* l, int x0, int x1, unsigned char* d);

// Sum of 2 R + 1 rows centred on y, for every column (the caller keeps the rows inside the plane).
template <int R> void sommes_verticales(const Plan& p, int y, std::uint16_t* out)
{
    const unsigned char* lignes[2 * R + 1];
    for (int k = -R; k <= R; ++k)
        lignes[k + R] = p.ligne(y + k);
    somme_lignes(lignes, 2 * R + 1, p.largeur, out);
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
            glisse_sommes(p.ligne(y + R), p.ligne(y - R - 1), p.largeur, m_Sommes.data());
        else
            sommes_verticales<R>(p, y, m_Sommes.data());
        m_Derniere = y;
        return m_Sommes.data();
    }

  private:
    std::vector<std::uint16_t> m_Sommes;
    int m_Derniere = -2;
};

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
        moyennes(RA, sommes.centrees_sur(L, y), bordA, w - 1 - bordA, a);
        ecarts(a, L.ligne(y), bordA, w - 1 - bordA, d);
    };

    auto produitM = [&](int y)
    {
        std::memset(M.data(), 0, uw);
        if (y >= bordM && y <= h - 1 - bordM && bordM <= w - 1 - bordM)
        {
            // Rows y - 2 .. y + 2 of D are the last five produced.
            const unsigned char* lignes[5] = {ligneD(y - 2), ligneD(y - 1), ligneD(y), ligneD(y + 1),
                                              ligneD(y + 2)};
            somme_lignes(lignes, 5, w, colD.data());
            unsigned char* dm = moyenneD.data();
            moyennes(2, colD.data(), bordM, w - 1 - bordM, dm);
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
