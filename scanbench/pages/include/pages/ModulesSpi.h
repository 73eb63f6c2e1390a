#pragma once

#include <string>
#include <vector>

class CListesNommees;

// A peripheral module as the operator picks it: its name and the number the commands take.
struct SModuleSpi
{
    std::string nom;
    int numero = 0;
};

// The items of the named list MODULES_SPI, in file order; none without lists.
std::vector<SModuleSpi> ModulesSpi(const CListesNommees* listes);

// The module of the selected line, or null after an error box with this text.
const SModuleSpi* ModuleChoisi(const std::vector<SModuleSpi>& modules, int selection, const char* erreur);
