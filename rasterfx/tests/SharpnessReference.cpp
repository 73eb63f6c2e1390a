/*
 * Computes the expected output of both sharpening kernels in place, one pixel at a time. A
 * luminance snapshot feeds an activity mask, and mask level, luminance and local mean select the
 * gain multiplied into the pixel. As the snapshot precedes all writes, treated pixels never enter
 * their neighbours' sums. Gain and fixed tables come from the library.
 */
#include "SharpnessReference.h"

#include "SharpnessTables.h"

#include <cstdlib>
#include <vector>

namespace fxtest
{

namespace
{

struct Grille
{
    int w;
    int h;
    std::vector<int> v;
    Grille(int largeur, int hauteur)
        : w(largeur), h(hauteur), v(static_cast<std::size_t>(largeur) * hauteur, 0)
    {
    }
    int& operator()(int x, int y) { return v[static_cast<std::size_t>(y) * w + x]; }
    int operator()(int x, int y) const { return v[static_cast<std::size_t>(y) * w + x]; }
};

// No bounds check: the centre must lie at least rayon cells from each edge.
int somme(const Grille& g, int cx, int cy, int rayon)
{
    int s = 0;
    for (int y = cy - rayon; y <= cy + rayon; ++y)
        for (int x = cx - rayon; x <= cx + rayon; ++x)
            s += g(x, y);
    return s;
}

Grille luminance(const CDib& dib)
{
    Grille Y(dib.Width(), dib.Height());
    for (int y = 0; y < Y.h; ++y)
        for (int x = 0; x < Y.w; ++x)
        {
            const unsigned char* p = dib.PixelPtr(x, y);
            Y(x, y) = (p[0] + p[1] + p[2]) / 3;
        }
    return Y;
}

Grille masque(const Grille& L, int rayon, int bordA, int bordM, bool demi)
{
    const auto& t = sharpness::tables_fixes();
    Grille A(L.w, L.h);
    Grille D(L.w, L.h);
    Grille M(L.w, L.h);
    const int n = (2 * rayon + 1) * (2 * rayon + 1);
    for (int y = bordA; y <= L.h - 1 - bordA; ++y)
        for (int x = bordA; x <= L.w - 1 - bordA; ++x)
        {
            A(x, y) = somme(L, x, y, rayon) / n;
            D(x, y) = std::abs(A(x, y) - L(x, y));
        }
    // Sums of D reach two cells beyond this margin, into cells left at 0. With bordA 5 and bordM
    // 3, A is also still 0 at x = 3 and 4.
    for (int y = bordM; y <= L.h - 1 - bordM; ++y)
        for (int x = bordM; x <= L.w - 1 - bordM; ++x)
            M(x, y) = demi ? t.t3[somme(D, x, y, 2) / 25][A(x, y)] : t.t5[somme(D, x, y, 2) / 25][A(x, y)];
    return M;
}

void appliquer(CDib& dib, int x, int y, int gain)
{
    if (gain == 64)
        return;
    const auto& mul = sharpness::tables_fixes().mul;
    unsigned char* p = dib.PixelPtr(x, y);
    for (int c = 0; c < 3; ++c)
        p[c] = mul[gain][p[c]];
}

} // namespace

void reference3x3(CDib& dib, const ReglagesNet& r)
{
    const auto G = sharpness::construit_table_gain({r.sharpness, r.smooth, r.threshold, r.distance});
    const Grille Y = luminance(dib);
    const int W = Y.w;
    const int H = Y.h;
    // Halving pairs rows from the top of the picture.
    Grille Yh(W / 2, H / 2);
    for (int j = 0; j < Yh.h; ++j)
    {
        // For H = 27, j = 12 pairs rows 26 and 25, j = 0 pairs rows 2 and 1, and row 0 is left
        // out.
        const int haut = H - 1 - 2 * (Yh.h - 1 - j);
        for (int i = 0; i < Yh.w; ++i)
            Yh(i, j) =
                (Y(2 * i, haut) + Y(2 * i + 1, haut) + Y(2 * i, haut - 1) + Y(2 * i + 1, haut - 1)) >> 2;
    }
    const Grille M = masque(Yh, 1, 2, 3, true);
    for (int y = 2; y <= H - 2; ++y)
        for (int x = 2; x <= W - 2; ++x)
        {
            // Where the mask column steps depends on the parity of W: x = 3 gives 1 with W = 41
            // but 2 with W = 10.
            int mx = 1;
            for (int xp = 2; xp < x; ++xp)
                if ((W - 1 - xp) % 2 == 1)
                    ++mx;
            // Neutral smooth skips levels 0 to 7 outright, as their gain can differ from 64: entry
            // (0, 100, 90) is 63 for {20, 10, 5, 80}.
            const int v = M(mx, y / 2);
            if (r.smooth == 10 && v < 128)
                continue;
            const int moyenne = std::min(somme(Y, x, y, 1) / 9, 255);
            appliquer(dib, x, y, G->at(v / 16, Y(x, y), moyenne));
        }
}

void reference5x5(CDib& dib, const ReglagesNet& r)
{
    const auto G = sharpness::construit_table_gain({r.sharpness, r.smooth, r.threshold, r.distance});
    const Grille Y = luminance(dib);
    const Grille M = masque(Y, 4, 5, 3, false);
    for (int y = 3; y <= Y.h - 3; ++y)
        for (int x = 3; x <= Y.w - 3; ++x)
        {
            const int moyenne = std::min(somme(Y, x, y, 2) / 25, 255);
            appliquer(dib, x, y, G->at(M(x, y) / 16, Y(x, y), moyenne));
        }
}

} // namespace fxtest
