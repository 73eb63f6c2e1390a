/*
 * Settles the help language: ENGLISH or FRENCH on the command line wins over the setting, and a
 * text that is neither ends as LANGUE_AUCUNE.
 */
#include "shell/LangueAide.h"

#include "shell/DialoguesDemarrage.h"
#include "shell/LoginManager.h"

int ChoisitLangueAide(const std::string& ligneCommande, const std::string& reglage,
                      CDialoguesDemarrage& dialogues)
{
    std::string texte = EnMajuscules(ligneCommande);
    if (texte != "ENGLISH" && texte != "FRENCH")
    {
        texte = reglage;
        // A leading '?' asks the user, the rest being the proposed language: "?french" hands
        // "FRENCH" to the dialog, whose answer replaces the setting.
        if (!texte.empty() && texte.front() == '?')
            texte = dialogues.DemandeLangue(EnMajuscules(texte.substr(1)));
        texte = EnMajuscules(texte);
    }
    if (texte == "ENGLISH")
        return LANGUE_ANGLAIS;
    if (texte == "FRENCH")
        return LANGUE_FRANCAIS;
    return LANGUE_AUCUNE;
}

const char* NomLangueAide(int langue)
{
    switch (langue)
    {
    case LANGUE_ANGLAIS:
        return "English";
    case LANGUE_FRANCAIS:
        return "French";
    default:
        return "Unknown";
    }
}

std::string LangueInitialeDialogue(const std::string& texte)
{
    return texte == "FRENCH" ? texte : std::string("ENGLISH");
}
