#pragma once

#include "lumcalc/LUT10_Coul.h"

// What a calculator found for the last photo it computed.
struct CAEOutput
{
    static constexpr int TAILLE_TABLE = 1024;

    // Channel shifts, then the source curve, then the contrast curve.
    CLUT10_Coul LutExposition;
    // 8-bit output for each 10-bit scanner code: red, then green, then blue.
    unsigned char TableExposition[3][TAILLE_TABLE] = {};
    bool bAvecND = false;
    // 0.1 % low points of the red, green and blue histograms.
    int PointNoir[3] = {0, 0, 0};
    bool bGrandIlotCiel = false;
    int DensitePhoto = 0;
};
