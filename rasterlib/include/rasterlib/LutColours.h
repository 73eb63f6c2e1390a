#pragma once

#include "platform/gdi_constants.h"

// Colours of the look-up table box: the frame's system colours and the three curves.
namespace lut_couleurs
{

inline constexpr COLORREF CADRE_CLAIR = RGB(255, 255, 255);  // button highlight
inline constexpr COLORREF CADRE_SOMBRE = RGB(105, 105, 105); // dark 3-D shadow
inline constexpr COLORREF COURBE_ROUGE = RGB(255, 0, 0);
inline constexpr COLORREF COURBE_VERTE = RGB(0, 255, 0);
inline constexpr COLORREF COURBE_BLEUE = RGB(0, 0, 255);

} // namespace lut_couleurs
