// The pending GS error, action and warning, their texts, and the reports to the client window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "link/TextesGS.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/window.h"
#include "runtime/ScannerTq4400Log.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

namespace
{

// Holds the pending error, action and warning, and carries them between the PC, the scanner and
// the client window. SetGS_Error stores and traces an error and, while the scanner is open, shows
// it on the scanner or clears it there. HardwareErrorExist and HardwareWarningExist feed the
// scanner's own reports into the same state. PostError leaves that state alone: it asks the
// scanner through GetScannerError, prefers what the scanner says, and posts the result to the
// client. A motor overtorque also makes it write diagnostic files.
constexpr const char* ORIGINE = "ScanTq4400";
constexpr UINT MESSAGE_ERREUR = WM_APP + 6;
constexpr std::uint32_t MAX_NIVEAUX_FILM = 16000;

std::string Texte(int code, const char* texte)
{
    char tampon[16];
    // Masking to 16 bits keeps the prefix at nine characters, within the buffer: -1 prints as
    // [0xFFFF] and not as eight digits.
    std::snprintf(tampon, sizeof tampon, "[0x%04X] ", static_cast<unsigned>(code) & 0xFFFFu);
    return tampon + std::string(texte);
}

// Diagnostic files of a motor overtorque, named with the local time of the report.
std::string NomSurcouple(const char* suffixe)
{
    const std::string dossier = platform::join_path(platform::data_root().string(), "Logs");
    std::error_code erreur;
    // With an error code passed in, a folder that can't be made doesn't throw. The caller's fopen
    // then fails and the file is skipped.
    std::filesystem::create_directories(dossier, erreur);
    const std::tm t = platform::local_time();
    char nom[96];
    // Numbers are not padded, so the 5th at 14:03:09 gives OVERTORQUE_5_14-3-9_LEVELS.TXT. The
    // name has no month or year, so a later report with the same day number and time overwrites
    // it.
    std::snprintf(nom, sizeof nom, "OVERTORQUE_%d_%d-%d-%d_%s.TXT", t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                  suffixe);
    return platform::join_path(dossier, nom);
}

} // namespace

// GS_CODE_EN_COURS stands for the pending error; any other value is looked up as given. The action
// and warning versions work the same way with their own fields.
std::string CScannerTq4400::GetGS_ErrorText(int code) const
{
    if (code == GS_CODE_EN_COURS)
        code = m_nGSError;
    return Texte(code, TexteErreurGS(code));
}

std::string CScannerTq4400::GetGS_ActionText(int action) const
{
    if (action == GS_CODE_EN_COURS)
        action = m_nGSAction;
    return Texte(action, TexteActionGS(action));
}

std::string CScannerTq4400::GetGS_WarningText(int warning) const
{
    if (warning == GS_CODE_EN_COURS)
        warning = m_nGSWarning;
    return Texte(warning, TexteWarningGS(warning));
}

std::string CScannerTq4400::GetModeText(int mode) const
{
    return Texte(mode, TexteModeScanner(mode));
}

std::string CScannerTq4400::GetLedText(int led) const
{
    return TexteLed(led);
}

// A recoverable overflow can be pending without blocking.
bool CScannerTq4400::IsGS_ErrorBlocking()
{
    const int erreur = m_nGSError;
    return erreur != 0 && erreur != GS_ERROR_RECOVERABLE_OVERFLOW;
}

// Replaces the pending pair without looking at the previous one; a code of 0 clears it. Keeping
// the first error is up to HardwareErrorExist.
void CScannerTq4400::SetGS_Error(int code, int action)
{
    m_nGSError = code;
    m_nGSAction = action;
    CTracer* tracer = GetTracer();
    const std::string texteCode = GetGS_ErrorText(code);
    const std::string texteAction = GetGS_ActionText(action);
    if (code != 0)
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SetGS_Error(%d'%s', Action=%d '%s')", code,
                   texteCode.c_str(), action, texteAction.c_str());
    else
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "SetGS_Error(%d'%s', Action=%d '%s')", code,
                   texteCode.c_str(), action, texteAction.c_str());
    // What follows talks to the scanner, so with no open link the error is only stored and traced.
    if (!EstOuvert())
        return;

    // An action without bit 0x8000 ends here, whether or not the scanner is told. Only codes with
    // bit 0x8000 are sent, so the scanner's own 0x4001 is not echoed back to it.
    if (action != 0 && !(action & 0x8000))
    {
        // The scanner's panel shows that the PC has an error.
        if (code != 0 && (code & 0x8000) && code != GS_ERROR_SW_HARDWARE_NOTIFICATION)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SetGS_Error notifie l'erreur au scanner");
            // The scanner gets the generic PC error in place of the real code, but the real
            // action.
            ERR_Positionnement(GS_ERROR_HW_PC_SEND_ERROR, static_cast<std::uint32_t>(action));
        }
        return;
    }
    if (code != 0)
        return;
    int codeScanner = 0;
    int actionScanner = 0;
    // Only the error the PC itself put there is cleared. An error raised by the scanner's hardware
    // stays on the device.
    if (GetScannerError(&codeScanner, &actionScanner) && codeScanner == GS_ERROR_HW_PC_SEND_ERROR)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SetGS_Error efface l'erreur du scanner");
        ERR_Positionnement(0, 0);
    }
}

void CScannerTq4400::HardwareErrorExist(SErreurScanner erreur)
{
    // The first error stays pending; 0x4001 is the PC's own error shown on the scanner, which
    // would otherwise come back as pending right after it was cleared.
    if (m_nGSError != 0 || erreur.dwErreur == GS_ERROR_HW_PC_SEND_ERROR)
        return;
    const int code = static_cast<int>(erreur.dwErreur);
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "HardwareErrorExist(%d='%s')", code,
               GetGS_ErrorText(code).c_str());
    SetGS_Error(code, static_cast<int>(erreur.dwAction));
}

void CScannerTq4400::HardwareWarningExist(SErreurScanner erreur)
{
    // Warnings are told apart by their identifier and not by their code, so the same code under a
    // new identifier is reported again, while repeated polls of one warning stay silent.
    const int tampon = static_cast<int>(erreur.dwIdWarning);
    if (tampon == m_nDernierWarning)
        return;
    const int warning = static_cast<int>(erreur.dwWarning);
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "HardwareWarningExist(%d='%s')", warning,
               GetGS_WarningText(warning).c_str());
    SetGS_Warning(warning);
    m_nDernierWarning = tampon;
}

// The return value says whether the status could be read; whether there is an error goes through
// the pointer, which may be null.
bool CScannerTq4400::Donne_EtatErreurScanner(bool* erreur)
{
    SErreurPosition position;
    if (!ERR_Status_(&position))
        return false;
    if (erreur)
        *erreur = position.dwCode != 0;
    return true;
}

// Reads the scanner's current error and, if there is one, fetches and decodes its log as well.
// Either pointer may be null. A failed log read returns false although code and action have
// already been filled in.
bool CScannerTq4400::GetScannerError(int* code, int* action)
{
    CTracer* tracer = GetTracer();
    SErreurPosition position;
    if (!ERR_Status_(&position))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ERR_Status() failed");
        return false;
    }
    if (code)
        *code = static_cast<int>(position.dwCode);
    if (action)
        *action = static_cast<int>(position.dwAction);
    if (position.dwCode != 0)
    {
        std::vector<std::uint8_t> log(TAILLE_LOG);
        if (!ERR_Log(log.data()))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ERR_Log() failed");
            return false;
        }
        CScannerTq4400Log(log.data(), TAILLE_LOG).Decode(true);
    }
    return true;
}

bool CScannerTq4400::GetScannerErrorCorrected(bool* corrige)
{
    SErreurPosition position;
    if (!ERR_Status_(&position))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "ERR_Status() failed");
        return false;
    }
    // Only the low byte counts: 0x0001 means corrected, 0x0100 does not.
    if (corrige)
        *corrige = (position.dwCorrige & 0xFF) != 0;
    return true;
}

// Sends one error message to the client window. The arguments are a fallback, used as they are
// when the scanner can't be read or has nothing of its own to report.
void CScannerTq4400::PostError(int code, int action)
{
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "PostError(%s %s)", GetGS_ErrorText(code).c_str(),
               GetGS_ActionText(action).c_str());
    int codeScanner = 0;
    int actionScanner = 0;
    if (!GetScannerError(&codeScanner, &actionScanner))
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GetScannerError() failed");
    else
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Hw  Error %s %s",
                   GetGS_ErrorText(codeScanner).c_str(), GetGS_ActionText(actionScanner).c_str());
        // The PC's own error read back from the scanner must not hide the caller's code. The
        // action is judged separately, so a scanner holding 0x4001 with action 5 leaves the code
        // alone but changes the action to 5.
        if (codeScanner != 0 && codeScanner != GS_ERROR_HW_PC_SEND_ERROR)
            code = codeScanner;
        if (actionScanner != 0)
            action = actionScanner;
    }
    TraceError(tracer, ORIGINE, __FILE__, __LINE__, "PostMsg(%s %s)", GetGS_ErrorText(code).c_str(),
               GetGS_ActionText(action).c_str());
    PostMessageClient(MESSAGE_ERREUR, static_cast<WPARAM>(code), static_cast<LPARAM>(action));
    // The test uses the code after the scanner's override, so an overtorque found on the device
    // writes the files even if the caller passed another error.
    if (code == GS_ERROR_HW_OVERTORQUE_FORWARD || code == GS_ERROR_HW_OVERTORQUE_REWIND)
        EcritFichiersSurcouple();
}

// Best effort: a failed read or file skips that file without further report.
void CScannerTq4400::EcritFichiersSurcouple()
{
    {
        // The inner block frees the dump before the FIFO is read.
        std::vector<std::uint8_t> dump(TAILLE_DUMP);
        if (Dump_FilmLevel(dump.data()))
        {
            std::uint32_t nb = 0;
            std::memcpy(&nb, dump.data(), 4);
            // The count comes from the device, so it is capped before it drives the loop. At 16000
            // levels the last read ends at byte 64012, which the dump must be able to hold.
            nb = std::min<std::uint32_t>(nb, MAX_NIVEAUX_FILM);
            if (std::FILE* f = std::fopen(NomSurcouple("LEVELS").c_str(), "w"))
            {
                for (std::uint32_t i = 0; i < nb; ++i)
                {
                    std::int32_t valeur = 0;
                    // Levels start 12 bytes into the dump, so level 0 is at 12 and level 9 at 48.
                    std::memcpy(&valeur, dump.data() + 12 + 4 * i, 4);
                    std::fprintf(f, "%d\n", valeur);
                }
                std::fclose(f);
            }
        }
    }
    std::uint32_t taille = 0;
    // A size the FIFO cannot hold is the device talking nonsense.
    if (!INT_Status_TailleFifo(&taille) || taille > TAILLE_FIFO_MAX)
        return;
    // The size is in bytes and the FIFO is read in 32-bit words, with any remainder dropped: 4098
    // bytes give 1024 words.
    std::vector<std::uint32_t> fifo(taille / 4);
    if (!INT_Status_Fifo(static_cast<std::uint32_t>(fifo.size()), fifo.data()))
        return;
    if (std::FILE* f = std::fopen(NomSurcouple("INTENSTY").c_str(), "w"))
    {
        for (std::uint32_t mot : fifo)
            std::fprintf(f, "%d\n", static_cast<int>(mot));
        std::fclose(f);
    }
}
