#pragma once
// A small picture for the catches' tests: each pixel's values tell where it was, so a turned or
// shifted copy shows where every pixel went.

#include "rasterlib/Dib.h"

// A 24-bit bitmap whose blue is ten times the column, green ten times the row and red 200.
inline CDib ImageReperee(int largeur, int hauteur)
{
    CDib image(largeur, hauteur, 24);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
        {
            unsigned char* p = image.PixelPtrTopLeft(x, y);
            p[0] = static_cast<unsigned char>(x * 10);
            p[1] = static_cast<unsigned char>(y * 10);
            p[2] = 200;
        }
    return image;
}
