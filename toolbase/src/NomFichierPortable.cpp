/*
 * Replaces path separators and the characters :*?"<>| by '_', keeping the name's length.
 */
#include "toolbase/NomFichierPortable.h"

#include <string_view>

std::string NomFichierPortable(std::string nom)
{
    constexpr std::string_view INTERDITS = "/\\:*?\"<>|";
    for (char& c : nom)
        if (INTERDITS.find(c) != std::string_view::npos)
            c = '_';
    return nom;
}
