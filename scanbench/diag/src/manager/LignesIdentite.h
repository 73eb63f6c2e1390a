#pragma once

#include "shell/FichierTexte.h"
#include "shell/ScannerIdentity.h"

#include <sstream>
#include <string>
#include <vector>

// A scanner identity as the lines of its block in the diagnostic file: the form in which two identities are
// compared field by field.
namespace lignes_identite
{

inline std::vector<std::string> Lignes(CScannerIdentity& identite)
{
    std::stringstream flux;
    CFichierTexte texte(flux, "identity");
    identite.Sauvegarde(texte);
    std::vector<std::string> lignes;
    for (std::string ligne; std::getline(flux, ligne);)
        lignes.push_back(ligne);
    return lignes;
}

inline void LitContenu(const std::string& contenu, const std::string& nom, CScannerIdentity& identite)
{
    std::stringstream flux(contenu);
    CFichierTexte texte(flux, nom);
    identite.Lecture(texte);
}

inline void Lit(const std::vector<std::string>& lignes, CScannerIdentity& identite)
{
    std::string contenu;
    for (const std::string& ligne : lignes)
        contenu += ligne + "\n";
    LitContenu(contenu, "identity", identite);
}

// The lines of record with every field that changed from avant to apres on top: a field left alone keeps
// what the record holds. An avant without lines (nothing read) changed every field.
inline std::vector<std::string> AvecChangements(const std::vector<std::string>& avant,
                                                const std::vector<std::string>& apres,
                                                std::vector<std::string> record)
{
    for (std::size_t i = 0; i < record.size() && i < apres.size(); ++i)
        if (i >= avant.size() || apres[i] != avant[i])
            record[i] = apres[i];
    return record;
}

} // namespace lignes_identite
