#pragma once

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/window.h"

// What a cycle shows outside the driver: the messages of its client window and the traffic it sent.

// The messages posted to a client window until one of the ends arrives; what came before a silence
// of ten minutes when none does. The clock holds time still while the driver works, so a silence is
// the driver's own.
inline std::vector<MSG> MessagesClientJusquA(HWND fenetre, std::initializer_list<UINT> fins)
{
    std::vector<MSG> messages;
    for (;;)
    {
        const auto message = platform::WindowRegistry::instance().get(fenetre, std::chrono::minutes(10));
        if (!message)
            return messages;
        messages.push_back(*message);
        if (std::find(fins.begin(), fins.end(), message->message) != fins.end())
            return messages;
    }
}

// The status and lamp records carry the scanner's clock: their bytes depend on when the worker
// happened to ask, not on what it asked, so only the question is kept of them.
inline void MasqueHorloge(std::vector<std::string>& lignes)
{
    for (std::string& ligne : lignes)
        if (ligne.rfind("STA 01 GEN_Status ", 0) == 0 || ligne.rfind("STA 21 FL_Status_Lampe ", 0) == 0)
            ligne = ligne.substr(0, ligne.find(" <")) + " <horloge";
}

// The traffic of a cycle up to the scanner's return to standby, clock records masked.
inline std::vector<std::string> TraficJusquAuRepos(std::vector<std::string> lignes)
{
    const auto fin =
        std::find_if(lignes.begin(), lignes.end(),
                     [](const std::string& l) { return l.rfind("CTL 08 GEN_Control_Mode p1=3 ", 0) == 0; });
    if (fin != lignes.end())
        lignes.erase(fin + 1, lignes.end());
    MasqueHorloge(lignes);
    return lignes;
}
