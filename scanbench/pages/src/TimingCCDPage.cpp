/*
 * Edits the CCD timing values, reads them back from the scanner and sends them in two forms:
 * register positions or values given partly as differences. The values live in m_Champs, and
 * EchangeDonnees moves them between there and the controls, true meaning from the controls. The
 * CLES table carries the kept ones to and from the INI file. The read and write commands take the
 * controls in first, then call the scanner.
 */
#include "pages/TimingCCDPage.h"

#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include "platform/message_box.h"

namespace
{

constexpr const char* SECTION = "TIMING_CCD";
constexpr const char* ECRITURE_FAITE = "Ecriture Effectuée";
constexpr const char* ERREUR_ECRITURE = "Erreur lors de l'Ecriture";

using C = CTimingCCDPage::SChamps;

// The kept fields under their keys.
struct SCle
{
    const char* nom;
    int C::*champ;
};
// Drives both loading and saving, so a row added here is kept without further code. The five Lu
// fields are left out: they show what was last read.
constexpr std::array<SCle, 14> CLES = {{{"LEND", &C::LEND},
                                        {"LENF", &C::LENF},
                                        {"HBD", &C::HBD},
                                        {"HBF", &C::HBF},
                                        {"LOGR", &C::LOGR},
                                        {"LOGG", &C::LOGG},
                                        {"LOGB", &C::LOGB},
                                        {"TG1D", &C::TG1D},
                                        {"TG1F", &C::TG1F},
                                        {"INTR", &C::INTR},
                                        {"INTG", &C::INTG},
                                        {"INTB", &C::INTB},
                                        {"TG1DVAL", &C::TG1DVAL},
                                        {"DELTATG1F", &C::DELTATG1F}}};

std::uint32_t U(int valeur)
{
    return static_cast<std::uint32_t>(valeur);
}

int I(std::uint32_t valeur)
{
    return static_cast<int>(valeur);
}

void Resultat(bool ok)
{
    platform::message_box(ok ? ECRITURE_FAITE : ERREUR_ECRITURE, "", MB_OK);
}

} // namespace

const std::array<CTimingCCDPage::SChampEdit, 19>& CTimingCCDPage::Edits()
{
    // The flag is true just for the Lu fields. Labels repeat ("Tg1D :" stands on three rows), so a
    // row must be found by its number or field, not by its text.
    static const std::array<SChampEdit, 19> edits = {{{1072, &C::LEND, false, "LenD :"},
                                                      {1073, &C::LENF, false, "LenF :"},
                                                      {1074, &C::HBD, false, "HBlankD :"},
                                                      {1075, &C::HBF, false, "HBlankF :"},
                                                      {1081, &C::LOGR, false, "LogR :"},
                                                      {1082, &C::LOGG, false, "LogG :"},
                                                      {1083, &C::LOGB, false, "LogB :"},
                                                      {1084, &C::TG1D, false, "Tg1D :"},
                                                      {1097, &C::TG1F, false, "Tg1F :"},
                                                      {1076, &C::LuLogR, true, "LogR :"},
                                                      {1077, &C::LuLogG, true, "LogG :"},
                                                      {1078, &C::LuLogB, true, "LogB :"},
                                                      {1079, &C::LuTg1D, true, "Tg1D :"},
                                                      {1096, &C::LuTg1F, true, "Tg1F :"},
                                                      {1098, &C::INTR, false, "IntR :"},
                                                      {1089, &C::INTG, false, "IntG :"},
                                                      {1090, &C::INTB, false, "IntB:"},
                                                      {1091, &C::TG1DVAL, false, "Tg1D :"},
                                                      {1092, &C::DELTATG1F, false, "Delta Tg1 :"}}};
    return edits;
}

CTimingCCDPage::CTimingCCDPage(CScannerTq4400* scanner, std::string fichierIni)
    : m_pScanner(scanner), m_FichierIni(std::move(fichierIni))
{
    Lecture_INI();
}

CTimingCCDPage::~CTimingCCDPage()
{
    // Stores what OnDestroy took from the controls, since that handler does not write the INI file
    // itself.
    Sauvegarde_INI();
}

void CTimingCCDPage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

void CTimingCCDPage::Lecture_INI()
{
    if (m_FichierIni.empty())
        return;
    CIni ini;
    for (const SCle& cle : CLES)
        ini.Donne(&(m_Champs.*cle.champ), cle.nom, 0, SECTION, m_FichierIni.c_str());
}

void CTimingCCDPage::Sauvegarde_INI() const
{
    if (m_FichierIni.empty())
        return;
    CIni ini;
    for (const SCle& cle : CLES)
        ini.Affecte(m_Champs.*cle.champ, cle.nom, SECTION, m_FichierIni.c_str());
}

bool CTimingCCDPage::OnSetActive()
{
    // Replaces the kept fields, so earlier edits must already have been saved by OnKillActive.
    Lecture_INI();
    EchangeDonnees(false);
    return true;
}

bool CTimingCCDPage::OnKillActive()
{
    // Controls first, file second: the other way round would store the values from before the last
    // edits.
    EchangeDonnees(true);
    Sauvegarde_INI();
    return true;
}

void CTimingCCDPage::OnDestroy()
{
    EchangeDonnees(true);
}

void CTimingCCDPage::OnLire()
{
    // Needed because the exchange at the end rewrites the controls: without it, typed LOGR, LOGG,
    // LOGB, TG1D and TG1F, which the read leaves alone, would be lost.
    EchangeDonnees(true);
    TimingsCCD t;
    if (!m_pScanner || !m_pScanner->CCD_Status_TimingRegs(&t))
    {
        platform::message_box("Erreur Lors de la Lecture", "", MB_OK);
        return;
    }
    SChamps& c = m_Champs;
    c.LEND = I(t.dwLenD);
    c.LENF = I(t.dwLenF);
    c.HBD = I(t.dwHBlankD);
    c.HBF = I(t.dwHBlankF);
    c.LuLogR = I(t.dwLogR);
    c.LuLogG = I(t.dwLogG);
    c.LuLogB = I(t.dwLogB);
    c.LuTg1D = I(t.dwTgD);
    c.LuTg1F = I(t.dwTgF);
    // These fields are distances to dwTgF: with dwTgF 500, dwLogR 120 and dwTgD 450, INTR is 380
    // and DELTATG1F is 50. The subtraction is unsigned, but I() brings a wrapped result back as
    // negative, so 100 - 120 shows as -20.
    c.INTR = I(t.dwTgF - t.dwLogR);
    c.INTG = I(t.dwTgF - t.dwLogG);
    c.INTB = I(t.dwTgF - t.dwLogB);
    c.TG1DVAL = I(t.dwTgD);
    c.DELTATG1F = I(t.dwTgF - t.dwTgD);
    EchangeDonnees(false);
}

bool CTimingCCDPage::ConfirmeChampsNuls() const
{
    const SChamps& c = m_Champs;
    // Just these four raise the question; a zero in another field is sent without asking.
    if (c.HBD != 0 && c.HBF != 0 && c.LEND != 0 && c.LENF != 0)
        return true;
    return platform::message_box("Un ou plusieurs champs sont Nul(s), Voulez vous continuez ?", "Information",
                                 MB_YESNO) == IDYES;
}

void CTimingCCDPage::OnEcrireRegistres()
{
    EchangeDonnees(true);
    if (!ConfirmeChampsNuls())
        return;
    const SChamps& c = m_Champs;
    // Filled by position, so the order must match TimingsCCD. The eighth member has no field on
    // this page and is sent as 0.
    TimingsCCD t{U(c.LEND), U(c.LENF), U(c.HBD), U(c.HBF),  U(c.LOGR),
                 U(c.LOGG), U(c.LOGB), 0,        U(c.TG1D), U(c.TG1F)};
    // A null scanner ends in the same error box as a refused command.
    Resultat(m_pScanner && m_pScanner->CCD_Control_TimingRegs(t));
}

void CTimingCCDPage::OnEcrireValeurs()
{
    EchangeDonnees(true);
    if (!ConfirmeChampsNuls())
        return;
    const SChamps& c = m_Champs;
    // Same structure as the register write with another meaning: the log places carry INTR, INTG
    // and INTB, and the last one carries a difference. The command called tells the scanner which
    // meaning applies.
    const TimingsCCD valeurs{U(c.LEND), U(c.LENF), U(c.HBD), U(c.HBF),     U(c.INTR),
                             U(c.INTG), U(c.INTB), 0,        U(c.TG1DVAL), U(c.DELTATG1F)};
    Resultat(m_pScanner && m_pScanner->CCD_Control_ValeursTiming(valeurs));
}
