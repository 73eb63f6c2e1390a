/*
 * Keeps a process as constant data: an event and the current state together select one cell in
 * each table, one giving the next state and the other the code of the function to run. Enumerator
 * values serve as row and column numbers, so renumbering an enum means reordering the tables with
 * it.
 */
#pragma once

#include <array>

// The film process control's state machine: its states, events, functions and
// the two constant tables (row = event, column = current state).
namespace SensitoFilm
{

enum Etat : int
{
    ETAT_REPOS = 0,
    ETAT_ACQUISITION_REFERENCE = 1,
    ETAT_CORRECTION_REFERENCE = 2,
    ETAT_ACQUISITION_CONTROLE = 3,
    ETAT_QUESTIONS_CONTROLE = 4,
    ETAT_RESULTATS = 5,
    NB_ETATS = 6,
};

enum Evenement : int
{
    EVT_MESURE_REFERENCE = 0,
    EVT_MESURE_CONTROLE = 1,
    EVT_TIMER = 2,
    EVT_FIN_PRESCAN_BANDE = 3,
    EVT_FIN_PRESCAN = 4,
    EVT_OK = 5,
    EVT_ANNULE = 6,
    NB_EVENEMENTS = 7,
};

enum Fonction : int
{
    FCT_AUCUNE = 0,
    FCT_START = 1,
    FCT_ABORT = 2,
    FCT_END = 3,
    FCT_WAIT_FILM = 4,
    FCT_REFERENCE_INIT = 5,
    FCT_TROUVE_REFERENCE = 6,
    FCT_ANALYSE_REFERENCE = 7,
    FCT_SAUVE_REFERENCE = 8,
    FCT_SENSITO_INIT = 9,
    FCT_TROUVE_SENSITO = 10,
    FCT_ANALYSE_SENSITO = 11,
    FCT_RESULTATS = 12,
    FCT_CANCEL = 13,
    NB_FONCTIONS = 14,
};

using LigneTable = std::array<int, NB_ETATS>;

// A cell equal to its column number leaves the state unchanged. In row 4, EVT_FIN_PRESCAN, column
// 1 holds 2: a reference acquisition moves on to its correction. Row 6, EVT_ANNULE, leads back to
// ETAT_REPOS from every state.
inline constexpr std::array<LigneTable, NB_EVENEMENTS> TABLE_ETATS = {{
    {1, 1, 2, 3, 4, 5},
    {3, 1, 2, 3, 4, 5},
    {0, 1, 2, 3, 4, 5},
    {0, 1, 2, 3, 4, 5},
    {0, 2, 2, 4, 4, 5},
    {0, 1, 2, 3, 5, 0},
    {0, 0, 0, 0, 0, 0},
}};

// A function may run without a change of state: EVT_OK in column 2 gives 8, FCT_SAUVE_REFERENCE,
// while TABLE_ETATS keeps 2.
inline constexpr std::array<LigneTable, NB_EVENEMENTS> TABLE_FONCTIONS = {{
    {5, 0, 0, 0, 0, 0},
    {9, 0, 0, 0, 0, 0},
    {0, 4, 0, 4, 0, 0},
    {0, 6, 0, 10, 0, 0},
    {0, 7, 0, 11, 0, 0},
    {0, 0, 8, 0, 12, 13},
    {3, 13, 13, 13, 13, 13},
}};

// The rows as CMachine takes them.
inline constexpr std::array<const int*, NB_EVENEMENTS> LIGNES_ETATS = {
    TABLE_ETATS[0].data(), TABLE_ETATS[1].data(), TABLE_ETATS[2].data(), TABLE_ETATS[3].data(),
    TABLE_ETATS[4].data(), TABLE_ETATS[5].data(), TABLE_ETATS[6].data()};
inline constexpr std::array<const int*, NB_EVENEMENTS> LIGNES_FONCTIONS = {
    TABLE_FONCTIONS[0].data(), TABLE_FONCTIONS[1].data(), TABLE_FONCTIONS[2].data(),
    TABLE_FONCTIONS[3].data(), TABLE_FONCTIONS[4].data(), TABLE_FONCTIONS[5].data(),
    TABLE_FONCTIONS[6].data()};

} // namespace SensitoFilm
