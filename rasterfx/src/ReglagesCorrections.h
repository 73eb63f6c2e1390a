#pragma once

#include <string>

namespace rasterfx
{

// The shared colour-correction settings files under the data root.
std::string fichier_parametres_corrections();
std::string fichier_constantes_corrections();

// What the library does once when it is loaded: read both files into CCorrectCoul.
bool initialise_corrections();

} // namespace rasterfx
