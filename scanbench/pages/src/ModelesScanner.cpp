/*
 * Lists the scanner models and, for one model, its options as "name=value" lines. Both go through
 * NomsListe; a model's options are in the list named by the prefix and the model.
 */
#include "pages/ModelesScanner.h"

#include "shell/ListesNommees.h"

namespace
{

constexpr const char* LISTE_MODELES = "MODELS";
constexpr const char* PREFIXE_MODELE = "MODEL_";
// An option name that does not fit is left out, as the dialog's name buffer would.
constexpr int TAILLE_NOM = 128;

std::vector<std::string> NomsListe(const CListesNommees& listes, const std::string& liste)
{
    std::vector<std::string> noms;
    for (int i = 0; i < listes.Donne_NbItems(liste); ++i)
    {
        char nom[TAILLE_NOM];
        int taille = TAILLE_NOM;
        // A refused name is skipped, so a position in the result may differ from the list's index.
        if (listes.Donne_NomItem(liste, i, nom, taille))
            noms.emplace_back(nom);
    }
    return noms;
}

} // namespace

std::vector<std::string> ModelesScanner(const CListesNommees& listes)
{
    return NomsListe(listes, LISTE_MODELES);
}

std::vector<std::string> ProprietesModele(const CListesNommees& listes, const std::string& modele,
                                          const LecteurConstante& constante)
{
    const std::string section = PREFIXE_MODELE + modele;
    std::vector<std::string> lignes;
    for (const std::string& nom : NomsListe(listes, section))
    {
        std::string valeur;
        // Without a reader the options still appear, as "name=" with nothing after it.
        if (constante)
            constante(section, nom, valeur);
        lignes.push_back(nom + "=" + valeur);
    }
    return lignes;
}
