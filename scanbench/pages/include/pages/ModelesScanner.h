#pragma once

#include <functional>
#include <string>
#include <vector>

class CListesNommees;

// Reads the text of a key of the constants file; false when it is missing.
using LecteurConstante =
    std::function<bool(const std::string& section, const std::string& cle, std::string& texte)>;

// The models the model dialog offers: the names of the named list "MODELS".
std::vector<std::string> ModelesScanner(const CListesNommees& listes);
// The line "%s=%s" of each option of the model's list "MODEL_<model>", in list order, each value
// read as text from the section of that name; none for a model without options.
std::vector<std::string> ProprietesModele(const CListesNommees& listes, const std::string& modele,
                                          const LecteurConstante& constante);
