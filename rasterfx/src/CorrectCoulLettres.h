#pragma once

#include "rasterfx/CorrectCoul.h"

#include <array>

namespace correct_coul
{

// Letter of each correction in the text form, in e_CorrectCoul order.
inline constexpr std::array<const char*, CCorrectCoul::NB_CORRECTIONS> LETTRES = {"D", "R", "G", "B",
                                                                                  "C", "S", "F"};

// INI keys of the saved corrections.
inline constexpr const char* SECTION_PAR_DEFAUT = "CORRECT";
inline constexpr const char* SECTION_REGLAGES = "LUMINOSITY_CONTRAST";

} // namespace correct_coul
