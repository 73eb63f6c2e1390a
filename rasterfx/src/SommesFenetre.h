#pragma once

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

    int at(int x, int y) const { return data[static_cast<long>(y) * stride + x]; }
};

// Calls f(x, y, sum) with the (2 radius + 1)^2 window sum centred on every
// (x, y) of rows y0..y1 and columns x0..x1. Column sums move down one row at a
// time and a window slides along each row. The caller keeps every window inside
// the plane.
template <class F>
void pour_chaque_somme(const Plan& plan, int rayon, int y0, int y1, int x0, int x1, F&& f)
{
    if (y0 > y1 || x0 > x1)
        return;
    const int gauche = x0 - rayon;
    const int droite = x1 + rayon;
    std::vector<int> colonnes(static_cast<std::size_t>(plan.largeur), 0);
    for (int y = y0 - rayon; y <= y0 + rayon; ++y)
    {
        const unsigned char* ligne = plan.data + static_cast<long>(y) * plan.stride;
        for (int x = gauche; x <= droite; ++x)
            colonnes[x] += ligne[x];
    }
    for (int y = y0; y <= y1; ++y)
    {
        if (y > y0)
        {
            const unsigned char* entre = plan.data + static_cast<long>(y + rayon) * plan.stride;
            const unsigned char* sort = plan.data + static_cast<long>(y - rayon - 1) * plan.stride;
            for (int x = gauche; x <= droite; ++x)
                colonnes[x] += entre[x] - sort[x];
        }
        int somme = 0;
        for (int x = x0 - rayon; x <= x0 + rayon; ++x)
            somme += colonnes[x];
        for (int x = x0; x <= x1; ++x)
        {
            if (x > x0)
                somme += colonnes[x + rayon] - colonnes[x - rayon - 1];
            f(x, y, somme);
        }
    }
}

} // namespace sharpness
