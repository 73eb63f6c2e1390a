/*
 * Smooths the exposure tables and loads the source curve that CAEParam keeps for the exposure
 * computation.
 */
#include "TableExposition.h"

#include "lumcalc/AEParam.h"

#include "rasterlib/LUT_Coul.h"

#include "toolbase/IniLecture.h"

#include <algorithm>
#include <cstring>

namespace lumcalc
{

void LisseTables(unsigned char tables[3][1024])
{
    for (int c = 0; c < 3; ++c)
    {
        // The mean must read unsmoothed codes, so the table is copied before being overwritten.
        unsigned char ancienne[1024];
        std::memcpy(ancienne, tables[c], sizeof ancienne);
        int somme = 0;
        // The first window, for code 16, covers codes 0 to 31.
        for (int p = 0; p < 32; ++p)
            somme += ancienne[p];
        for (int p = 16; p <= 1007; ++p)
        {
            tables[c][p] = static_cast<unsigned char>(somme / 32);
            // Slides the window by one code: it covers p - 16 to p + 15, so the last one ends at
            // 1022.
            if (p < 1007)
                somme += ancienne[p + 16] - ancienne[p - 16];
        }
    }
}

void LectureLutSource(const char* constantsFile, CAEParam& param)
{
    CIniLecture ini(constantsFile, CAEParam::SECTION);
    int type = 0;
    ini.Donne(&type, "TYPE_LUT_SOURCE", 0);
    if (type != 0)
    {
        CLUT10 courbe;
        courbe.Lecture_INI_Interpole(constantsFile, "LUT_SOURCE", "V%d");
        param.SetLut10SourceScan(courbe);
        return;
    }
    CLUT_Coul courbe;
    courbe.Lecture_INI(constantsFile, "RGBLut", false);
    param.SetLutSourceScan(courbe);
}

int NumeroBoundary(int n)
{
    return std::clamp(n, 0, 2);
}

} // namespace lumcalc
