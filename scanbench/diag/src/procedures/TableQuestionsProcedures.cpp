// The questions each kind's procedure asks the operator for itself on any of its paths, with the result
// text his Cancel leaves there. A procedure that asks a new question declares it here: the help's endings
// are written from this table, and a run that asks a question its procedure did not declare fails the tests.
#include "diag/ResultatsProcedures.h"

#include <array>

namespace
{

using Q = eQuestionRun;

constexpr const char* SANS_TEXTE = "";

// clang-format off
constexpr std::array<SQuestionProcedure, 25> QUESTIONS_PROCEDURES = {{
    // The carrier whose board is programmed, unless the operator says it is its first programming.
    {4, Q::PasseVue, resultats::banc::FIRMWARE_ANNULE},
    // The focus film or the sharpness target, before the focus session or the acquisition.
    {33, Q::Media, SANS_TEXTE},
    {34, Q::Media, SANS_TEXTE},
    {36, Q::Media, SANS_TEXTE},
    {38, Q::Media, SANS_TEXTE},
    {39, Q::Media, SANS_TEXTE},
    {40, Q::Media, SANS_TEXTE},
    {41, Q::Media, SANS_TEXTE},
    {42, Q::Media, SANS_TEXTE},
    // The DX targets: the bottom interface's first, then the top one's between two passes.
    {45, Q::Media, SANS_TEXTE},
    {45, Q::Media, resultats::ABANDON_UTILISATEUR},
    {47, Q::Media, SANS_TEXTE},
    {47, Q::Media, resultats::ABANDON_UTILISATEUR},
    // The encoder film, the scratch test film, the ASPK film (again while a cartridge is left in), the
    // endurance film, the cartridge.
    {49, Q::Media, SANS_TEXTE},
    {51, Q::Media, SANS_TEXTE},
    {52, Q::Media, SANS_TEXTE},
    {53, Q::Media, SANS_TEXTE},
    {55, Q::Media, SANS_TEXTE},
    // Each reference cartridge the print-format check names.
    {60, Q::Media, resultats::cartouche::SANS_CARTOUCHE},
    // The slide carrier the autofocus and carriage checks need, whatever their start condition.
    {61, Q::PasseVue, resultats::diapo::ANNULE},
    {62, Q::PasseVue, resultats::diapo::ANNULE},
    {63, Q::PasseVue, resultats::diapo::ANNULE},
    // The over-exposure film once the lamp is steady; the linearity film once the quantification (or, for
    // the control, the quantification's folder) is set up.
    {67, Q::Media, SANS_TEXTE},
    {68, Q::Media, SANS_TEXTE},
    {69, Q::Media, SANS_TEXTE},
}};
// clang-format on

} // namespace

std::span<const SQuestionProcedure> QuestionsProcedures()
{
    return QUESTIONS_PROCEDURES;
}
