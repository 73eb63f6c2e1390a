/*
 * Reprograms the microcontrollers of the scanner's peripheral modules from HEX files.
 * ProgrammeModule finds the file through the driver constants, has the scanner load it, then calls
 * ProgrammeAvecProgression, which reads the module's EEPROM, programs the code and writes the
 * EEPROM back. Sonde follows these operations by polling a state word: a byte count below
 * ETAT_FINI, a status code from there on. Rapporte gives the outcome in a message box or keeps it
 * in m_strMessage and m_nErreur. VerifieTypeControleur and VerifieAvecProgression are separate
 * steps that this path does not run.
 */
#include "pages/UpdateFirmware.h"

#include "shell/DiagnosticInterface.h"

#include "scanner/ScannerTq4400.h"
#include "shell/ResetAndProgramAll.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/profile.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>

namespace
{

using F = CUpdateFirmware;

// Longest time Sonde may poll in each phase. Past it, the last state read is returned and judged
// by the caller.
constexpr std::uint32_t DELAI_EEPROM_LECTURE_MS = 20000;
constexpr std::uint32_t DELAI_PROGRAMMATION_MS = 20000;
constexpr std::uint32_t DELAI_EEPROM_ECRITURE_MS = 3000;
constexpr std::uint32_t DELAI_VERIFICATION_MS = 25000;
// Every wait and poll lets the window paint: the work holds its thread for many seconds and the
// caller's bar follows the bytes done.
constexpr DWORD ATTENTE_MODULE_MS = 3000;
constexpr DWORD ATTENTE_FIN_MS = 500;
constexpr DWORD ATTENTE_SIGNATURE_MS = 200;
// The real link spends a few milliseconds on each exchange; the polls leave the clock that much.
constexpr DWORD PAUSE_SONDAGE_MS = 20;
constexpr std::uint8_t MODE_VEILLE = 3;
// Added to the module address in the programming command for an ATmega8: address 1 is sent as
// 0x81.
constexpr std::uint8_t DRAPEAU_ATMEGA8 = 0x80;
// LitEeprom and EcritEeprom share this length, both from offset 0, so that what was read is what
// is written back.
constexpr std::uint8_t TAILLE_EEPROM = 255;

// Indexed by module type, so the order follows the type numbers: type 3 with an ATmega8 gives the
// key ATMEGA8_MOTEUR_PASSEVUE.
const char* const SUFFIXES_CLES[] = {"PASSEVUE_135", "PASSEVUE_APS", "PASSEVUE_DIAPO", "MOTEUR_PASSEVUE",
                                     "SOURCE"};

const char* NomControleur(int controleur)
{
    // Any value but CONTROLEUR_ATMEGA8 gets the other name, so an unknown type must be ruled out
    // before the call.
    return controleur == CUpdateFirmware::CONTROLEUR_ATMEGA8 ? "ATMEGA8" : "AT90s4433";
}

// The controller a file is meant for, told by the first six letters of its name.
int ControleurDuFichier(const std::string& chemin)
{
    // Both kinds of separator count. "fw/ATmeg8_a.hex" gives "atmeg8" and matches, whereas
    // "atmega8.hex" gives "atmega" and is unknown.
    const std::size_t separateur = chemin.find_last_of("/\\");
    std::string nom = chemin.substr(separateur == std::string::npos ? 0 : separateur + 1, 6);
    std::transform(nom.begin(), nom.end(), nom.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (nom == "at4433")
        return CUpdateFirmware::CONTROLEUR_AT90S4433;
    if (nom == "atmeg8")
        return CUpdateFirmware::CONTROLEUR_ATMEGA8;
    return CUpdateFirmware::CONTROLEUR_INCONNU;
}

void Demarre(CProgressInterface* progression, std::uint32_t nbOctets)
{
    // A null bar is accepted here and in Suit, so the work can run without one.
    if (!progression)
        return;
    progression->SetRange(0, static_cast<int>(nbOctets & 0xFFFF));
    progression->SetPos(0);
}

// Below 0x8000 the bytes done, the success state all of them, any other outcome none.
void Suit(CProgressInterface* progression, std::uint32_t etat, std::uint32_t succes, std::uint32_t nbOctets)
{
    if (!progression)
        return;
    // With 6000 bytes to program, a state of 1500 puts the bar at 1500 and the success code puts
    // it at 6000.
    if (etat < F::ETAT_FINI)
        progression->SetPos(static_cast<int>(etat));
    else if (etat == succes)
        progression->SetPos(static_cast<int>(nbOctets));
    else
        progression->SetPos(0);
}

} // namespace

CUpdateFirmware::CUpdateFirmware(CScannerTq4400* scanner, std::string constantesDriver,
                                 std::string dossierDriver)
    : m_pScanner(scanner), m_strConstantes(std::move(constantesDriver)),
      m_strDossierDriver(std::move(dossierDriver))
{
}

CUpdateFirmware::~CUpdateFirmware() = default;

std::uint8_t CUpdateFirmware::Donne_AdresseModule(int type)
{
    // Types 0 to 2 share address 0 though each has its own file key, so the address does not tell
    // them apart. An unknown type also gets 0.
    switch (type)
    {
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 255;
    default:
        return 0;
    }
}

std::string CUpdateFirmware::Donne_FichierHex(int controleur, int type) const
{
    // Guards the index into SUFFIXES_CLES; the last module type has no file. An empty result means
    // no file, which ChargeFichierHex reports as an error.
    if (type < 0 || type >= NB_TYPES_MODULE - 1 || controleur == CONTROLEUR_INCONNU)
        return {};
    const std::string cle =
        std::string(controleur == CONTROLEUR_ATMEGA8 ? "ATMEGA8_" : "AT4433_") + SUFFIXES_CLES[type];
    const std::string valeur = platform::profile_read(m_strConstantes, "GENERAL", cle).value_or("");
    if (valeur.empty())
        return {};
    return CResetAndProgramAll::CheminFirmware(valeur, m_strDossierDriver);
}

int CUpdateFirmware::Rapporte(const std::string& texte, bool erreur)
{
    // Returns the box's answer, or 0 when the text is just stored. Outside interactive mode a
    // later report replaces an earlier one, so the last one is what remains.
    if (m_bInteractif)
        return platform::message_box(texte, "", MB_OK);
    m_strMessage = texte;
    m_nErreur = erreur ? 1 : 0;
    return 0;
}

// Takes printf-style arguments: their types must fit the format, and strings go in through
// c_str().
void CUpdateFirmware::RapporteFormat(bool erreur, const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const std::string texte = FormateTexteV(format, arguments);
    va_end(arguments);
    Rapporte(texte, erreur);
}

// Gives CONTROLEUR_INCONNU both when the read fails and when the bytes match neither type. A
// report has been made in both cases, so callers add none.
int CUpdateFirmware::LectureSignature(std::uint8_t adresse)
{
    std::uint8_t signature[3] = {0, 0, 0};
    if (m_pScanner)
    {
        m_pScanner->LampeOff();
        m_pScanner->ForcePositionFiltre();
    }
    if (!m_pScanner || !m_pScanner->Peripherique_Monitor_LectureSignature(adresse, signature))
    {
        Rapporte("USB/SCSI Error when reading signature : impossible to get microcontroler type", true);
        return CONTROLEUR_INCONNU;
    }
    platform::sleep_painting(ATTENTE_SIGNATURE_MS);
    m_pScanner->GEN_Control_Mode(MODE_VEILLE);
    // The three bytes must match here, whereas ProgrammeAvecProgression looks at the third alone.
    if (signature[0] == 0x1E && signature[1] == 0x93 && signature[2] == 0x07)
        return CONTROLEUR_ATMEGA8;
    if (signature[0] == 0x1E && signature[1] == 0x92 && signature[2] == 0x03)
        return CONTROLEUR_AT90S4433;
    RapporteFormat(true, "Type de microcontrôleur inconnu !\nSignature=0x%2X 0x%2X 0x%2X", signature[0],
                   signature[1], signature[2]);
    return CONTROLEUR_INCONNU;
}

// Compares the module's signature with the type told by the file name. ProgrammeAvecProgression
// does not, so a caller wanting this check must run it first.
bool CUpdateFirmware::VerifieTypeControleur(std::uint8_t adresse, const std::string& chemin)
{
    const int module = LectureSignature(adresse);
    if (module == CONTROLEUR_INCONNU)
        return false;
    const int fichier = ControleurDuFichier(chemin);
    if (fichier == CONTROLEUR_INCONNU)
    {
        // Nothing in an unsigned file tells its target: the operator decides.
        const std::string question =
            "Impossible de get microcontroler type (AT90S4433 ou ATMEGA8) of file \"" + chemin +
            "\"\nAre you sure, you want to program the target with that file ?";
        // Asked even outside interactive mode, where Rapporte would store the text and bring back
        // no answer.
        return platform::message_box(question, "", MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    if (fichier == module)
        return true;
    RapporteFormat(true,
                   "The file \"%s\" targets a microcontroler of type %s.\nSCANBENCH detected incompatible "
                   "microcontroleur type %s on the peripheral.\n\nit is not possible to continue the "
                   "programmation.\n\n",
                   chemin.c_str(), NomControleur(fichier), NomControleur(module));
    return false;
}

bool CUpdateFirmware::ChargeFichierHex(const std::string& chemin)
{
    if (chemin.empty())
    {
        Rapporte("No specified file name", true);
        return false;
    }
    const DWORD debut = GetTickCount();
    // The programming commands take no path: they rely on this load having succeeded.
    if (!m_pScanner || !m_pScanner->Peripherique_ChargeFichierHex(chemin.c_str()))
    {
        Rapporte("Failed to load HEX file", true);
        return false;
    }
    std::uint32_t nbOctets = 0;
    // Serves the report text alone; PrepareModule asks for the count again for the bar.
    m_pScanner->FC_Status_NbBytesToProgram(&nbOctets);
    RapporteFormat(false, "HEX File loaded in : %d ms \n %d bytes programmed.",
                   static_cast<int>(GetTickCount() - debut), static_cast<int>(nbOctets));
    return true;
}

// Polls until a final state, a failed read or the timeout. occupe is the busy code of the phase,
// and suivi, which may be empty, sees each state read, the last one included. A failed read gives
// ETAT_NON_LU, a timeout the last state.
std::uint32_t CUpdateFirmware::Sonde(const Lecture& lecture, std::uint32_t occupe, std::uint32_t delaiMs,
                                     const Suivi& suivi)
{
    const DWORD debut = GetTickCount();
    for (;;)
    {
        std::uint32_t etat = ETAT_NON_LU;
        if (!lecture(&etat))
            return ETAT_NON_LU;
        if (suivi)
            suivi(etat);
        // The busy code is excluded by name because it may lie at or above ETAT_FINI; other states
        // below that are byte counts and keep the loop going. Testing the clock after the read
        // means that the state is read at least once, even with a delay of 0.
        if ((etat != occupe && etat >= ETAT_FINI) || GetTickCount() - debut >= delaiMs)
            return etat;
        platform::sleep_painting(PAUSE_SONDAGE_MS);
    }
}

// False means there is no scanner. Callers must test it before going on, as LitEeprom and
// EcritEeprom use m_pScanner without a check.
bool CUpdateFirmware::PrepareModule(CProgressInterface* progression, std::uint32_t& nbOctets)
{
    nbOctets = 0;
    if (!m_pScanner)
        return false;
    m_pScanner->LampeOff();
    m_pScanner->ForcePositionFiltre();
    m_pScanner->FC_Status_NbBytesToProgram(&nbOctets);
    Demarre(progression, nbOctets);
    return true;
}

bool CUpdateFirmware::LitEeprom(std::uint8_t adresse)
{
    platform::sleep_painting(ATTENTE_MODULE_MS);
    // No buffer is passed here or in EcritEeprom: this program does not hold the EEPROM bytes, and
    // the restore relies on the scanner's side.
    if (!m_pScanner->Peripherique_Monitor_LectureEEPROM(adresse, 0, TAILLE_EEPROM))
    {
        Rapporte("Failed to read EEPROM", true);
        return false;
    }
    // Reading and writing share this status call but not their codes, hence the separate busy and
    // success values in EcritEeprom.
    const std::uint32_t etat =
        Sonde([this](std::uint32_t* e) { return m_pScanner->Peripherique_Statut_Programme_EEPROM(e); },
              ETAT_LECTURE_OCCUPEE, DELAI_EEPROM_LECTURE_MS);
    if (etat == ETAT_VERSION_LECTURE)
        Rapporte("Version error when reading EEPROM", true);
    else if (etat == ETAT_SYNCHRO_LECTURE)
        Rapporte("Synchronisation error when reading EEPROM", true);
    else if (etat != ETAT_LECTURE_FAITE)
        Rapporte("Error when reading EEPROM", true);
    return etat == ETAT_LECTURE_FAITE;
}

bool CUpdateFirmware::EcritEeprom(std::uint8_t adresse)
{
    platform::sleep_painting(ATTENTE_MODULE_MS);
    if (!m_pScanner->Peripherique_Monitor_EcritureEEPROM(adresse, 0, TAILLE_EEPROM))
    {
        Rapporte("EEPROM writing error", true);
        return false;
    }
    const std::uint32_t etat =
        Sonde([this](std::uint32_t* e) { return m_pScanner->Peripherique_Statut_Programme_EEPROM(e); },
              ETAT_OCCUPE, DELAI_EEPROM_ECRITURE_MS);
    if (etat == ETAT_FINI)
    {
        platform::sleep_painting(ATTENTE_FIN_MS);
        m_pScanner->GEN_Control_Mode(MODE_VEILLE);
        return true;
    }
    if (etat == ETAT_CARTE_REFUSEE)
        Rapporte("Version error when writing EEPROM", true);
    else if (etat == ETAT_SYNCHRO)
        Rapporte("Synchronisation error when writing EEPROM", true);
    else
        Rapporte("Error when writing EEPROM", true);
    return false;
}

bool CUpdateFirmware::ProgrammeAvecProgression(std::uint8_t adresse, CProgressInterface* progression)
{
    const DWORD debut = GetTickCount();
    std::uint32_t nbOctets = 0;
    std::uint8_t signature[3] = {0, 0, 0};
    // The || keeps the signature command from running without a scanner. Both failures share one
    // message.
    if (!PrepareModule(progression, nbOctets) ||
        !m_pScanner->Peripherique_Monitor_LectureSignature(adresse, signature))
    {
        Rapporte("Failed to read signature", true);
        return false;
    }
    // Stops before anything is programmed if the EEPROM could not be read, as there would be
    // nothing to write back.
    if (!LitEeprom(adresse))
        return false;

    platform::sleep_painting(ATTENTE_MODULE_MS);
    const std::uint8_t code =
        signature[2] == 0x07 ? static_cast<std::uint8_t>(adresse + DRAPEAU_ATMEGA8) : adresse;
    if (!m_pScanner->Peripherique_Monitor_Programme(code))
    {
        Rapporte("Programmation error", true);
        return false;
    }
    // The callback holds progression and nbOctets by reference, which works because Sonde returns
    // before they go out of scope.
    const std::uint32_t etat =
        Sonde([this](std::uint32_t* e) { return m_pScanner->FC_Status_ConfigDone(e); }, ETAT_OCCUPE,
              DELAI_PROGRAMMATION_MS, [&](std::uint32_t e) { Suit(progression, e, ETAT_FINI, nbOctets); });
    // Counted from the start of the method, so it includes the two 3000 ms waits and the EEPROM
    // read, not the programming alone.
    const int duree = static_cast<int>(GetTickCount() - debut);
    // The EEPROM read before is written back whatever the programming's outcome.
    if (etat == ETAT_FINI)
        RapporteFormat(false, "Programmation successful in : %d ms", duree);
    else if (etat == ETAT_CARTE_REFUSEE)
        Rapporte("Programmation not possible on that board release", true);
    else if (etat == ETAT_SYNCHRO)
        Rapporte("Programmation stopped, synchronization error", true);
    else
        RapporteFormat(true, "Timeout on programmation after : %d ms", duree);
    // EcritEeprom must stand first: with the operands swapped, && would skip the restore after a
    // failed programming. It reports just its own errors, so when it succeeds the programming
    // message stays in place.
    return EcritEeprom(adresse) && etat == ETAT_FINI;
}

// Has the scanner check the module and follows it on the bar. The states are judged by the reading
// codes, so success is ETAT_LECTURE_FAITE, not ETAT_FINI. It sends no EEPROM or programming
// command.
bool CUpdateFirmware::VerifieAvecProgression(std::uint8_t adresse, CProgressInterface* progression)
{
    const DWORD debut = GetTickCount();
    std::uint32_t nbOctets = 0;
    if (!PrepareModule(progression, nbOctets) || !m_pScanner->Peripherique_Monitor_Verifie(adresse))
    {
        Rapporte("Error during verification", true);
        return false;
    }
    const std::uint32_t etat = Sonde(
        [this](std::uint32_t* e) { return m_pScanner->FC_Status_VerifDone(e); }, ETAT_LECTURE_OCCUPEE,
        DELAI_VERIFICATION_MS, [&](std::uint32_t e) { Suit(progression, e, ETAT_LECTURE_FAITE, nbOctets); });
    const int duree = static_cast<int>(GetTickCount() - debut);
    if (etat == ETAT_LECTURE_FAITE)
        RapporteFormat(false, "Verification succeeded in : %d ms", duree);
    else if (etat == ETAT_VERSION_LECTURE)
        Rapporte("Programmation not possible on that board release", true);
    else if (etat == ETAT_SYNCHRO_LECTURE)
        Rapporte("Programmation stopped, synchronization error", true);
    else if (etat == ETAT_MAUVAIS_PROGRAMME)
        RapporteFormat(true, "Programmation stopped, bad program : %d ms", duree);
    else
        RapporteFormat(true, "Timeout on verification after : %d ms", duree);
    platform::sleep_painting(ATTENTE_FIN_MS);
    return etat == ETAT_LECTURE_FAITE;
}

// Returns nothing: the outcome is told through Rapporte. controleur merely chooses the HEX file
// and is not compared with the module's signature here.
void CUpdateFirmware::ProgrammeModule(int controleur, int type, CProgressInterface* progression)
{
    const std::string chemin = Donne_FichierHex(controleur, type);
    // Paired with the release at the end, so no return may be added between the two. A failed load
    // or programming still reaches the release.
    if (m_pScanner)
        m_pScanner->ForceTypeDocument(true, 0);
    platform::sleep_painting(ATTENTE_FIN_MS);
    try
    {
        if (ChargeFichierHex(chemin))
            ProgrammeAvecProgression(Donne_AdresseModule(type), progression);
    }
    catch (const std::exception&)
    {
        // An exception only ends the sequence; the document type is released below.
    }
    if (m_pScanner)
        m_pScanner->ForceTypeDocument(false, 0);
}
