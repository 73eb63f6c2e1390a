#include "shell/TableChaines.h"

#include "shell/TablePages.h"

#include <cstddef>
#include <cstdio>

std::optional<std::string> TrouveChaine(unsigned id)
{
    for (std::size_t i = 0; i < NB_CHAINES; ++i)
        if (TABLE_CHAINES[i].id == id)
            return TABLE_CHAINES[i].texte;
    // The tab captions are strings of the table too; the page table holds them.
    for (const SDescriptionPage& page : TablePages())
        if (page.nIdLegende == static_cast<int>(id))
            return std::string(page.strLegende);
    return std::nullopt;
}

std::string ChargeChaine(unsigned id)
{
    if (auto texte = TrouveChaine(id))
        return *texte;
    char echec[64];
    std::snprintf(echec, sizeof echec, "Failed to load string resource %u", id);
    return echec;
}
