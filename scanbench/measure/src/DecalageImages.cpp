#include "measure/DecalageImages.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace decalage
{

namespace
{

bool Valide24(const CDib& dib)
{
    return dib.IsOK() && dib.BitCount() == 24;
}

// One LED band cut narrowed by |s| on the side it moves away from, pasted at
// max(s, 0) on row haut. A narrowed band that is empty pastes nothing: the
// whole source would otherwise land over the composition.
void ColleBande(CDib& source, CDib& affichage, const CRect& bande, int s, int haut)
{
    CRect r = bande;
    if (s < 0)
        r.left += -s;
    else
        r.right -= s;
    if (r.IsRectEmpty())
        return;
    const int x = std::max(s, 0);
    affichage.Paste(&source, CPoint(r.left, r.top), CRect(x, haut, x + r.Width(), haut + r.Height()));
}

} // namespace

bool ComposeBandes(CDib& source, CDib& affichage, const CRect& led1, const CRect& ccd, const CRect& led2,
                   int s)
{
    if (!Valide24(source) || !Valide24(affichage))
        return false;
    affichage.Fill24Bits(0xFFFFFF);
    ColleBande(source, affichage, led1, s, 0);
    if (!ccd.IsRectEmpty())
        affichage.Paste(&source, CPoint(ccd.left, ccd.top), ccd);
    ColleBande(source, affichage, led2, s, led2.top);
    return true;
}

bool MelangeDecale(CDib& melange, CDib& premier, CDib& second, int pas, CPoint decalage, bool transparence)
{
    if (!melange.IsOK() || !premier.IsOK() || !second.IsOK())
        return false;
    // Merge blends only where the pictures overlap: the rest shows the first
    // picture, never an earlier blend.
    if (melange.Width() == premier.Width() && melange.Height() == premier.Height() &&
        melange.BitCount() == premier.BitCount())
        std::memcpy(melange.GetBits(), premier.GetBits(),
                    static_cast<std::size_t>(premier.Pitch()) * static_cast<std::size_t>(premier.Height()));
    else
        melange = premier;
    // A step outside 0 … 8 has the percentage 0: nothing of the second picture.
    const int huitiemes = pas >= 0 && pas <= 8 ? pas : 0;
    const auto part = static_cast<CDib::e_Pourcent_Merge>(huitiemes);
    if (transparence)
        melange.MergeAvecTransparence(&premier, &second, part, decalage);
    else
        melange.Merge(&premier, &second, part, decalage);
    return true;
}

double RapportDistances(int x1, int x2, int x3, int x4)
{
    const int d1 = std::abs(x1 - x2);
    if (d1 == 0)
        return 0.0;
    return static_cast<double>(std::abs(x3 - x4)) / d1;
}

} // namespace decalage
