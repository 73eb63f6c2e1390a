#pragma once

#include <cstdint>

class CScannerTq4400;

// One register of a peripheral module as the pages read it: the request, a
// moment for the module to answer, then its answer (byte 4 set once the value
// in byte 5 is there).
struct SLectureSpi
{
    enum Resultat
    {
        LUE,
        ERREUR_CONTROLE, // the request failed
        ERREUR_STATUS,   // the answer could not be fetched
    };
    Resultat resultat = ERREUR_CONTROLE;
    bool prete = false;
    std::uint8_t valeur = 0;
};

SLectureSpi LitRegistreSpi(CScannerTq4400* scanner, std::uint8_t module, std::uint32_t registre);
