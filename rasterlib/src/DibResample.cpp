#include "rasterlib/Dib.h"

#include "Bicubic.h"

void CDib::Reechantillonne(int width, int height)
{
    if (!IsOK() || (width == Width() && height == Height()) || width < 5 || height < 5)
        return;
    // Box halving first keeps the four-tap kernel from aliasing on strong reductions.
    while (static_cast<double>(Width()) / width >= 2.0 && Moyennage2x2())
    {
    }
    // At phase 0 everywhere the cubic pass is an exact copy: nothing left to do.
    if (width == Width() && height == Height())
        return;
    CDib nouveau(width, height, BitCount());
    if (!nouveau.IsOK())
        return;
    bicubic::reechantillonner(*this, nouveau);
    Transfert(nouveau);
}
