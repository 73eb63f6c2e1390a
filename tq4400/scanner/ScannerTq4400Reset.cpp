// Reset and initialisation of the scanner, and the check of its configuration.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "link/Attente.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "runtime/ConfigurationTq4400.h"
#include "runtime/ScannerTq4400Log.h"
#include "runtime/SmartVersion.h"
#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VerificateurVersion.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr std::size_t OCTET_MODE = 192;
constexpr std::int32_t MODE_STANDBY = 3;
constexpr int POLLS_STANDBY_MAX = 300;
constexpr int ESSAIS_CONFIGURATION = 5;
constexpr int ERREUR_CONFIGURATION = -13;
// A cycle ending (a cancelled one ejects the film) is waited for this long before a reset is refused.
constexpr std::uint64_t ATTENTE_FIN_CYCLE_MS = 120000;
constexpr unsigned PAS_ATTENTE_FIN_CYCLE_MS = 100;

// The files a reset restores from the scanner's flash, by flash file number.
constexpr const char* FICHIERS_CODEUR[4] = {"Cod135.ini", "CodAPS.ini", "Cod120.ini", "CodMountedSlide.ini"};

// A firmware path from the settings is relative to the driver's data folder.
std::string CheminFirmware(const char* argument, const std::string& defaut)
{
    // A path given by the caller is used as it stands, even when relative. Only the default from
    // the settings is placed under the data folder, and only if it is neither empty nor absolute.
    if (argument && *argument)
        return argument;
    if (defaut.empty() || defaut.front() == '/')
        return defaut;
    return CheminDonneesDriver(defaut);
}

} // namespace

// Adds one formatted piece to the report of the current reset; the caller supplies the line break.
void CScannerTq4400::Rapport(const char* format, ...)
{
    char ligne[512];
    va_list args;
    va_start(args, format);
    // vsnprintf bounds the write and ends the text itself, so a long path is cut at 511 characters
    // rather than overrunning the buffer.
    std::vsnprintf(ligne, sizeof ligne, format, args);
    va_end(args);
    m_strRapportReset += ligne;
}

// Polls the worker every 100 ms and gives up after 120 s. With no worker, or an idle one, it
// returns true at once. It blocks the calling thread, so the worker's own cycle must not call it.
bool CScannerTq4400::AttendFinCycleTravailleur()
{
    const std::uint64_t limite = GetTickCount64() + ATTENTE_FIN_CYCLE_MS;
    while (m_pThread && m_pThread->EstCycleEnCours())
    {
        if (GetTickCount64() >= limite)
            return false;
        AttenteMs(PAS_ATTENTE_FIN_CYCLE_MS);
    }
    return true;
}

// Brings the scanner from CPU reset to a configured standby: CPU firmware, protocol check, logic
// firmware, wait for standby, then the settings. Each step relies on the one before, and the first
// checked failure ends the sequence with m_bInitialise still false.
bool CScannerTq4400::ResetAndInit(const char* firmwareCpu, const char* firmwareLogique)
{
    CTracer* tracer = GetTracer();
    // The reset replaces the lamp and the firmware that a running cycle still uses.
    if (!AttendFinCycleTravailleur())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ResetAndInit() refused: a cycle is still running");
        return false;
    }
    // The report and link error are cleared only once the reset is accepted, so a refusal keeps
    // the previous ones.
    m_strRapportReset.clear();
    m_nGSError = 0;
    if (!m_pGestionDonnees)
        return false;
    const std::string cpu = CheminFirmware(firmwareCpu, m_pGestionDonnees->Donne_FichierFirmwareCPU());
    const std::string acex = CheminFirmware(firmwareLogique, m_pGestionDonnees->Donne_FichierFirmwareACEX());

    // From here on each exit must lower this flag again, either through echec or by hand. The
    // returns above come before it is raised and need no such care.
    Affecte_ResetEnCours(true);
    // Stays false until the last setting is written, so a reset that stops halfway leaves the
    // scanner marked as not initialised.
    m_bInitialise = false;
    DetruitLampe();
    m_bInitFiltre = true;
    // Common exit for a failed step: puts the text in the report, traces it at the chosen level,
    // lowers the reset flag and returns false, so that a step can simply return its result.
    auto echec = [this](bool estErreur, const char* texte, const char* chemin = nullptr)
    {
        Rapport(chemin ? "%s%s\n" : "%s\n", texte, chemin ? chemin : "");
        if (estErreur)
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s%s", texte, chemin ? chemin : "");
        else
            TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s%s", texte, chemin ? chemin : "");
        Affecte_ResetEnCours(false);
        return false;
    };

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CPU Reset ...");
    CPU_Monitor_Reset();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CPU Reset Done");
    // This pause and the one after DoRam come from the settings, while the other pauses in this
    // sequence are fixed.
    AttenteMs(static_cast<unsigned>(m_pGestionDonnees->Donne_DelaiApresReset()));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Delai after CPU Reset Done");

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CPU Monitor Programming %s ...", cpu.c_str());
    if (!CPU_Monitor_Program(cpu.c_str()))
    {
        Rapport("CPU Monitor Programming %s failed...\n", cpu.c_str());
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CPU Monitor Programming %s failed...", cpu.c_str());
        Affecte_ResetEnCours(false);
        return false;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CPU Monitor Programming %s Done", cpu.c_str());
    AttenteMs(2000);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Delai after CPU Monitor Programming Done");

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CPU Monitor Boot (=DoRam) ...");
    // The CPU firmware has to be running before the version query below, since that query is
    // answered by the program just loaded.
    if (!CPU_Monitor_DoRam())
        return echec(true, "CPU Monitor Boot (=DoRam) failed");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CPU Monitor Boot (=DoRam) Done");
    AttenteMs(static_cast<unsigned>(m_pGestionDonnees->Donne_DelaiApresDoRam()));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Delai after CPU Monitor Boot (=DoRam) Done");

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Verifying Protocole Version ...");
    std::uint32_t version = 0;
    if (!GEN_Status_Version(&version))
        return echec(true, "Unable to verifying protocole version");
    const CSmartVersion attendue(2, 0, 0);
    // The major number is in the top byte, the minor in the next and the last one in the lowest:
    // 0x02010005 is shown as 2, 1 and 5.
    const CSmartVersion retournee(static_cast<int>(version >> 24), static_cast<int>((version >> 16) & 0xFF),
                                  static_cast<int>(version & 0xFF));
    // The decision compares the whole 32-bit word with the expected constant. The two
    // CSmartVersion objects only provide the text of the messages.
    if (version != PROTOCOLE_ATTENDU)
    {
        Rapport("Expected Protocole Version (%s) != Returned Protocole Version (%s)\n",
                attendue.Donne_Texte(), retournee.Donne_Texte());
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "Expected Protocole Version (%s) != Returned Protocole Version (%s)",
                   attendue.Donne_Texte(), retournee.Donne_Texte());
        Affecte_ResetEnCours(false);
        return false;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "Expected and Returned Protocole Version (%s) are matching", retournee.Donne_Texte());

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "ACEX Monitor Programming %s ...", acex.c_str());
    // The logic firmware is sent only after the protocol matched, so a CPU program that speaks
    // another version never receives it.
    if (!ACEX_Monitor_Program(acex.c_str()))
    {
        Rapport("ACEX Monitor Programming %s failed\n", acex.c_str());
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ACEX Monitor Programming %s failed", acex.c_str());
        Affecte_ResetEnCours(false);
        return false;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "ACEX Monitor Programming %s Done", acex.c_str());
    AttenteMs(100);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Delai after ACEX Monitor Programming %s Done",
              acex.c_str());

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "ACEX Monitor Boot (=DoRam) ...");
    if (!ACEX_Monitor_Boot())
        return echec(true, "ACEX Monitor Boot (=DoRam) failed");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "ACEX Monitor Boot (=DoRam) Done");
    AttenteMs(2000);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Delai after Acex Monitor Boot (=DoRam) Done");

    // Settings are written only once the scanner reports standby; before that it may still be
    // starting up the firmware just loaded.
    if (!AttenteStandby())
        return echec(true, "Scanner not in Standby Mode 30s after its RESET");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Scanner Mode Checked");

    std::vector<std::uint8_t> log(TAILLE_LOG);
    // The scanner's log is fetched and decoded before the settings are written. A failed read ends
    // the reset like any other step.
    if (!ERR_Log(log.data()))
        return echec(true, "ERR_Log() failed");
    CScannerTq4400Log(log.data(), TAILLE_LOG).Decode(true);

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writing APS Motor consignes ...");
    // The index picks the set in the settings and is also sent to the scanner, so sets 0, 1 and 2
    // keep their numbers on both sides.
    for (int k = 0; k < 3; ++k)
    {
        const ConsignesPVAps consignes = m_pGestionDonnees->Donne_ConsignesPVAps(k);
        if (!MT_APS_Control_ConsignesPV_APS(&consignes, static_cast<std::uint8_t>(k)))
            return echec(true, "Writing APS Motor consignes Failed");
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writing APS Motor consignes Done");

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writing Current Acquisition Infos ...");
    const ParamAcqIntensite infos = m_pGestionDonnees->Donne_ParamAcqIntensite(0);
    if (!INT_Control_InfoAcq(&infos))
        return echec(true, "Writing Current Acquisition Infos Failed");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writing Current Acquisition Infos Done");

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writing Lamp Configuration ...");
    long preheat = 0;
    long extinction = 0;
    long periodeRepos = 0;
    long dureeRepos = 0;
    // The timings come from a static call, so no lamp object has to exist here, although
    // DetruitLampe was called at the start.
    CLamp::Donne_Timings(&preheat, &extinction, &periodeRepos, &dureeRepos);
    if (!FL_Control_Lampe_Config(static_cast<std::uint32_t>(preheat), 90,
                                 static_cast<std::uint32_t>(extinction),
                                 static_cast<std::uint32_t>(dureeRepos)))
        return echec(true, "Writting Lamp Configuration Failed");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writting Lamp Configuration Done");

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writing APS REGULATION parameters...");
    // The parameters go out in order, and || stops at the first failure, so parameter 1 isn't sent
    // if parameter 0 was refused.
    if (!GEN_Control_SetParam(0, static_cast<std::uint32_t>(m_pGestionDonnees->Donne_PWM0Aps())) ||
        !GEN_Control_SetParam(1, static_cast<std::uint32_t>(m_pGestionDonnees->Donne_KPwmAps())))
        return echec(true, "Writing APS REGULATION parameter PWM0 Failed");
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Writing APS REGULATION parameters Done");

    // Set before the flash files are read back: their restoration returns no result, and a file
    // that can't be read doesn't make the reset fail.
    m_bInitialise = true;
    // The reset is under way until the flash copies are back: the worker must not poll the
    // scanner nor read settings being reloaded, and the report is whole once the flag drops.
    RestaureFichiersFlash();
    Affecte_ResetEnCours(false);
    return true;
}

// Waits for standby by reading the status every 100 ms. Up to 301 reads are made, which is just
// over 30 s plus the time the reads take.
bool CScannerTq4400::AttenteStandby()
{
    std::vector<std::uint8_t> status(TAILLE_STATUS);
    for (int polls = 0;; ++polls)
    {
        // The count is tested before the failed-read shortcut below can skip it, so a link that
        // never answers still ends the wait.
        if (polls > POLLS_STANDBY_MAX)
            return false;
        AttenteMs(100);
        if (!GEN_Status(status.data()))
            continue; // a failed read does not end the wait
        std::int32_t mode = 0;
        // Copied byte by byte because the mode lies inside a raw buffer that can't be read
        // directly as an integer. The bytes are taken in the host's order.
        std::memcpy(&mode, status.data() + OCTET_MODE, sizeof mode);
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "Check Scanner Mode (now'%s')",
                  GetModeText(mode).c_str());
        if (mode == MODE_STANDBY)
            return true;
    }
}

// Files kept in the scanner's flash replace the PC's copies; each is written whole or not at all.
void CScannerTq4400::RestaureFichiersFlash()
{
    // If the flash write state isn't good, nothing is copied and the PC's files stay in use.
    if (!Flash_EtatEcritureOk())
        return;
    Flash_Fichiers_Reset();
    // The flash has to finish the work started by the reset of its file access before file 0 is
    // read.
    AttenteFinEcritureFlash();
    if (Flash_LitFichier(0, m_pGestionDonnees->Donne_FichierParametres()))
        Rapport("./Tq4400/tq4400data.ini read from flash\n");
    // Must follow the read of file 0, so that the settings in memory are reloaded from the
    // restored file. It runs even if that read failed, then from the copy already on the PC.
    m_pGestionDonnees->Echange_INI(true);
    for (int i = 0; i < 4; ++i)
        if (Flash_LitFichier(i + 1, CheminDonneesDriver(FICHIERS_CODEUR[i])))
            Rapport("./Tq4400/%s read from flash\n", FICHIERS_CODEUR[i]);
}

// Returns -13 if the configuration can't be read, else the first non-zero result of the file check
// in global mode, else the result of the firmware check.
int CScannerTq4400::CheckConfigCode(bool global)
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Starting scanner code check %s",
              global ? "Global" : "Limited");
    SConfigurationTq4400 configuration{};
    for (int essai = 0; essai < ESSAIS_CONFIGURATION; ++essai)
    {
        if (!GEN_Config(&configuration))
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Config() failed");
        // The retry depends on m_nGSError, not on the return value of GEN_Config, which is only
        // traced. The last attempt doesn't retry, so there are at most four pauses of 500 ms.
        if (m_nGSError != 0 && essai < ESSAIS_CONFIGURATION - 1)
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "Failed to get scanner configuration, retry in 500 ms");
            // Clears the stored error before the next attempt, so that a code left by this one
            // isn't taken for a new failure.
            SetGS_Error(0, 0);
            AttenteMs(500);
            continue;
        }
        if (!GEN_Config(&configuration))
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Config() failed");
        if (m_nGSError != 0 && essai == ESSAIS_CONFIGURATION - 1)
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Failed to get scanner configuration, definitive");
            return ERREUR_CONFIGURATION;
        }
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Get scanner configuration");
        break;
    }
    if (global)
    {
        // File versions are checked only in global mode, and a mismatch there ends the check
        // before the firmware versions are compared.
        const int fichiers = VerificateurVersion::VerifieVersionsFichiers();
        if (fichiers != 0)
            return fichiers;
    }
    // The second argument is the opposite of global. The carrier type is read at this moment and
    // is -1 when no carrier is found.
    return VerificateurVersion::VerifieVersionsFirmwares(&configuration, !global, Donne_TypePasseVue());
}
