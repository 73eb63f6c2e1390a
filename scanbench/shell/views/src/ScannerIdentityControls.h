#pragma once

#include <array>

// The identity dialog's edits: for each component, the ids of its part,
// serial and version sub-field edits (0: none), and the other controls.
struct SControlesComposant
{
    std::array<int, 4> piece;   // folder, assembly, configuration, revision
    std::array<int, 3> serie;   // year, week, serial
    std::array<int, 3> version; // major, minor, release
    bool versionLectureSeule;
};

extern const std::array<SControlesComposant, 22> kControlesIdentite;

enum eControleIdentite : int
{
    IDC_IDENT_OK = 1478,
    IDC_IDENT_ANNULER = 1477,
    IDC_IDENT_REINITIALISE = 1615,
    IDC_IDENT_RIGIDITE_OK = 1869,
    IDC_IDENT_RIGIDITE_NOK = 1868,
    IDC_IDENT_MESSAGE = 1581,
    IDC_IDENT_OPERATEUR = 1472,
    IDC_IDENT_FOCALE_RGB = 1479,
    IDC_IDENT_FOCALE_CODE_BARRE = 1480,
    IDC_IDENT_DISTANCE_FILM = 1612,
    IDC_IDENT_DISTANCE_OBJECTIF = 1613,
    IDC_IDENT_COIN_INITIAL = 1626,
    IDC_IDENT_COIN_ACTUEL = 1614,
    IDC_IDENT_CONTINUITE_MASSE = 1483,
    IDC_IDENT_COURANT_MOTEUR_APS = 1616,
};
