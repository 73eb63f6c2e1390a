/*
 * Turns the named list of SPI modules into name and value pairs and checks the operator's choice
 * among them. Without the list the result is empty.
 */
#include "pages/ModulesSpi.h"

#include "shell/ListesNommees.h"

#include "platform/message_box.h"

std::vector<SModuleSpi> ModulesSpi(const CListesNommees* listes)
{
    std::vector<SModuleSpi> modules;
    const CListeNommee* liste = listes ? listes->Donne_Liste("MODULES_SPI") : nullptr;
    for (int i = 0; liste && i < liste->Donne_NbItems(); ++i)
        modules.push_back({liste->Donne_Item(i)->Donne_Nom(), liste->Donne_Item(i)->Donne_Valeur()});
    return modules;
}

const SModuleSpi* ModuleChoisi(const std::vector<SModuleSpi>& modules, int selection, const char* erreur)
{
    if (selection < 0 || selection >= static_cast<int>(modules.size()))
    {
        platform::message_box(erreur, "", MB_OK | MB_ICONERROR);
        return nullptr;
    }
    // Points into the caller's vector: it is valid only while that vector lives unchanged.
    return &modules[static_cast<std::size_t>(selection)];
}
