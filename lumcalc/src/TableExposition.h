#pragma once

class CAEParam;

namespace lumcalc
{

// Each exposure table is smoothed by a 32-wide running mean over codes 16 to 1007.
void LisseTables(unsigned char tables[3][1024]);

// The scanner's source curve from the constants file: "LUT_SOURCE" points when
// "TYPE_LUT_SOURCE" is not 0, else the 8-bit "RGBLut" triple widened.
void LectureLutSource(const char* constantsFile, CAEParam& param);

// Boundary numbers of the constants file are 0 to 2.
int NumeroBoundary(int n);

} // namespace lumcalc
