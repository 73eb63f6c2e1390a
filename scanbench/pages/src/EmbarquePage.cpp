/*
 * Drives the firmware page: it picks the CPU and ACEX files, programs them into the scanner, boots
 * the result and logs each step. Journal keeps the log and passes lines to an optional callback,
 * while EchangeDonnees syncs the two paths with the page's edits. A download reads the edits,
 * programs, boots, and for the CPU checks the protocol version. The waits between steps block the
 * caller and give the hardware time to restart. The scanner pointer may be null, which the
 * commands report as a failure.
 */
#include "pages/EmbarquePage.h"

#include "pages/FichierFirmware.h"

#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ScanBenchApp.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/profile.h"

#include <cstdio>

namespace
{

constexpr const char* SECTION = "FILES";
constexpr const char* CLE_CPU = "EMBARQUE";
constexpr const char* CLE_ACEX = "ACEX";
constexpr const char* ORIGINE = "ScanTq4400";
constexpr std::uint32_t VERSION_PROTOCOLE = 0x02000000;
constexpr DWORD ATTENTE_RESET_MS = 5000;
constexpr DWORD ATTENTE_BOOT_CPU_MS = 5000;
constexpr DWORD ATTENTE_BOOT_ACEX_MS = 2000;
constexpr DWORD ATTENTE_APRES_PROGRAMME_MS = 2000;
constexpr DWORD ATTENTE_CONTROLE_MS = 500;

// Shows the top byte, the next byte and the lowest byte: 0x02010003 gives "2.1.3". Bits 8 to 15 do
// not appear.
std::string TexteProtocole(std::uint32_t version)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "%u.%u.%u", version >> 24, (version >> 16) & 0xFF, version & 0xFF);
    return texte;
}

// The format must hold exactly one %d. The unsigned subtraction stays right when the tick counter
// wraps between the two readings.
std::string AvecDuree(const char* format, DWORD debut)
{
    char texte[96];
    std::snprintf(texte, sizeof texte, format, static_cast<int>(GetTickCount() - debut));
    return texte;
}

// 0.4 x pixel + 0.6 x face, truncated, in whole numbers so no rounding of 0.4 loses a unit.
BYTE Fondu(BYTE pixel, BYTE face)
{
    // The weights add up to 10, so the result can't exceed 255 and the cast loses nothing. Pixel
    // 200 on face 100 gives (800 + 600) / 10 = 140.
    return static_cast<BYTE>((4 * pixel + 6 * face) / 10);
}

} // namespace

CEmbarquePageTec::CEmbarquePageTec(CScannerTq4400* scanner, std::string fichierIni, bool modeUpdateGate)
    : m_strVersion(TexteVersion(modeUpdateGate)), m_pScanner(scanner), m_strFichierIni(std::move(fichierIni))
{
    if (m_pScanner)
        m_strNom = m_pScanner->Donne_Nom();
    // Without an INI file both paths start empty; a missing key does the same.
    if (!m_strFichierIni.empty())
    {
        m_strCheminCPU = platform::profile_read(m_strFichierIni, SECTION, CLE_CPU).value_or("");
        m_strCheminACEX = platform::profile_read(m_strFichierIni, SECTION, CLE_ACEX).value_or("");
    }
}

CEmbarquePageTec::~CEmbarquePageTec() = default;

std::string CEmbarquePageTec::TexteVersion(bool modeUpdateGate)
{
    return std::string("TQ4400 v") + CScanBenchApp::VERSION + (modeUpdateGate ? " (Update Gate6)" : "");
}

CEmbarquePage::CEmbarquePage(CScannerTq4400* scanner, std::string fichierIni, bool modeUpdateGate,
                             std::string racine)
    : CEmbarquePageTec(scanner, std::move(fichierIni), modeUpdateGate), m_strRacine(std::move(racine))
{
    if (m_pScanner)
    {
        m_strFabricant = m_pScanner->Donne_Fabricant();
        m_strProduit = m_pScanner->Donne_Description();
    }
}

// The line is stored before the callback runs, so m_Journal is complete even when no view is
// attached.
void CEmbarquePage::Journal(const std::string& texte)
{
    const std::tm maintenant = platform::local_time();
    char heure[16];
    std::strftime(heure, sizeof heure, "%H:%M:%S", &maintenant);
    m_Journal.push_back("[" + std::string(heure) + "] " + texte);
    if (m_Ligne)
        m_Ligne(m_Journal.back());
}

// True brings the edits' text into the path members, false sends the members to the edits. Without
// a callback the members stay as they are.
void CEmbarquePage::EchangeDonnees(bool sauve)
{
    if (m_Echange)
        m_Echange(sauve);
}

std::string CEmbarquePage::CheminComplet(const std::string& chemin) const
{
    return CheminSousRacine(chemin, m_strRacine);
}

void CEmbarquePage::SauveChemin(const char* cle, const std::string& chemin)
{
    if (!m_strFichierIni.empty())
        platform::profile_write(m_strFichierIni, SECTION, cle, chemin.c_str());
}

int CEmbarquePage::OnReset()
{
    Journal("CPU Reset ...");
    const bool reussi = m_pScanner && m_pScanner->CPU_Monitor_Reset();
    // The CPU needs its time to restart whether or not the command got through; the page stays drawn.
    platform::sleep_painting(ATTENTE_RESET_MS);
    Journal(reussi ? "CPU Reset Ok" : "CPU Reset Error");
    return reussi ? OK : ECHEC;
}

int CEmbarquePage::OnResync()
{
    Journal("Sync ...");
    const bool reussi = m_pScanner && m_pScanner->CPU_Monitor_SDTR();
    Journal(reussi ? "Sync Ok" : "Sync Error");
    return reussi ? OK : ECHEC;
}

// Success means the command was accepted and the wait has passed; nothing here checks that the CPU
// came up. OnTelechargeCPU does that through the version query that follows.
int CEmbarquePage::BootCPU()
{
    Journal("CPU Boot ...");
    if (!m_pScanner || !m_pScanner->CPU_Monitor_DoRam())
    {
        Journal("CPU Boot Error");
        return ECHEC;
    }
    Sleep(ATTENTE_BOOT_CPU_MS);
    Journal("CPU Boot Ok");
    return OK;
}

int CEmbarquePage::BootACEX()
{
    Journal("ACEX Boot ...");
    if (!m_pScanner || !m_pScanner->ACEX_Monitor_Boot())
    {
        Journal("ACEX Boot Error");
        return ECHEC;
    }
    Sleep(ATTENTE_BOOT_ACEX_MS);
    Journal("ACEX Boot Ok");
    return OK;
}

// chemin has to be the path member itself, not a copy, because the exchange refreshes the member
// and the result is then saved from this reference.
void CEmbarquePage::Ouvre(std::string& chemin, const char* cle)
{
    if (m_Choix)
        if (const std::optional<std::string> choisi = m_Choix(chemin))
        {
            chemin = *choisi;
            // The choice must reach the edits before the read below, or their old text would
            // overwrite it.
            EchangeDonnees(false);
        }
    // Runs even when the choice is cancelled, so a path typed by hand is still collected and
    // saved.
    EchangeDonnees(true);
    SauveChemin(cle, chemin);
}

void CEmbarquePage::OnOuvrirCPU()
{
    Ouvre(m_strCheminCPU, CLE_CPU);
}

void CEmbarquePage::OnOuvrirACEX()
{
    Ouvre(m_strCheminACEX, CLE_ACEX);
}

// Needs a non-null scanner, which it does not test. OnTelechargeCPU gets here only after
// programming and boot have both succeeded, which implies one.
int CEmbarquePage::VerifieProtocole()
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Verifying Protocole Version ...");
    Journal("Verifying Protocole Version ...");
    std::uint32_t version = 0;
    if (!m_pScanner->GEN_Status_Version(&version))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Unable to verifying protocole version");
        Journal("Unable to verifying protocole version");
        return VERSION_ILLISIBLE;
    }
    // All 32 bits must match, so a newer version is refused just like an older one.
    if (version != VERSION_PROTOCOLE)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "Expected Protocole Version (%s) != Returned Protocole Version (%s)",
                   TexteProtocole(VERSION_PROTOCOLE).c_str(), TexteProtocole(version).c_str());
        Journal("Expected Protocole Version != Returned Protocole Version");
        return VERSION_DIFFERENTE;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "Expected and Returned Protocole Version (%s) are matching", TexteProtocole(version).c_str());
    Journal("xpected and Returned Protocole Version are matching");
    return OK;
}

// Returns the code of the first step that failed. The version is checked only after a successful
// boot, as a CPU that did not start has nothing useful to answer.
int CEmbarquePage::OnTelechargeCPU()
{
    EchangeDonnees(true);
    if (m_strCheminCPU.empty())
    {
        Journal("CPU file name has not been specified");
        return ECHEC;
    }
    const DWORD debut = GetTickCount();
    Journal("CPU Programming " + m_strCheminCPU + " ...");
    int resultat = OK;
    // The resolved path is used for programming, while the path as entered is what goes back to
    // the INI file.
    const std::string chemin = CheminComplet(m_strCheminCPU);
    if (!m_pScanner || !m_pScanner->CPU_Monitor_Program(chemin.c_str()))
    {
        Journal("CPU Programming failed");
        Journal(RaisonEchecChargement(chemin, m_pScanner));
        resultat = ECHEC_PROGRAMMATION;
    }
    else
    {
        Journal("CPU Programming OK");
        Sleep(ATTENTE_APRES_PROGRAMME_MS);
        if (BootCPU() != OK)
            resultat = ECHEC_BOOT;
        // The figure includes the fixed waits, so a successful run shows at least about 7000 ms:
        // 2000 after programming and 5000 in BootCPU.
        Journal(AvecDuree("CPU Programming + Boot duration: %d ms", debut));
    }
    if (resultat == OK)
        resultat = VerifieProtocole();
    // Saved after a failure too, so the next session starts with the same file.
    SauveChemin(CLE_CPU, m_strCheminCPU);
    return resultat;
}

int CEmbarquePage::OnTelechargeACEX()
{
    EchangeDonnees(true);
    if (m_strCheminACEX.empty())
    {
        Journal("ACEX file name has not been specified");
        return ECHEC;
    }
    const DWORD debut = GetTickCount();
    Journal("ACEX Programming " + m_strCheminACEX + " ...");
    int resultat = OK;
    const std::string chemin = CheminComplet(m_strCheminACEX);
    if (m_pScanner && m_pScanner->ACEX_Monitor_Program(chemin.c_str()))
    {
        // Taken before the boot, so unlike the CPU figure it covers programming alone.
        Journal(AvecDuree("ACEX Programming Duration: %d ms", debut));
        BootACEX();
        if (BootACEX() != OK)
            resultat = ECHEC_BOOT;
    }
    else
    {
        Journal("ACEX Programming failed");
        Journal(RaisonEchecChargement(chemin, m_pScanner));
        resultat = ECHEC_PROGRAMMATION;
    }
    SauveChemin(CLE_ACEX, m_strCheminACEX);
    return resultat;
}

// Hands both files to the scanner's ResetAndInit in one call, then copies its report to the log.
// Unlike the single downloads, it does not save the paths.
int CEmbarquePage::OnResetProgrammeTout()
{
    // The files programmed are those the edits show, not the ones last opened or downloaded.
    EchangeDonnees(true);
    Journal("START");
    if (!m_pScanner)
    {
        Journal("FAILED");
        return ECHEC;
    }
    const bool reussi = m_pScanner->ResetAndInit(CheminComplet(m_strCheminCPU).c_str(),
                                                 CheminComplet(m_strCheminACEX).c_str());
    // Read before the result is tested, so the details of a failed run are logged ahead of
    // "FAILED".
    const std::string rapport = m_pScanner->Donne_RapportReset();
    for (std::size_t debut = 0; debut <= rapport.size();)
    {
        // The min turns npos into the end of the text; otherwise fin + 1 would wrap to 0 and the
        // loop would never finish. "A\n\nB" logs A and B and skips the empty line.
        const std::size_t fin = std::min(rapport.find('\n', debut), rapport.size());
        if (fin > debut)
            Journal(rapport.substr(debut, fin - debut));
        debut = fin + 1;
    }
    if (!reussi)
    {
        Journal("FAILED");
        return ECHEC;
    }
    Journal("OK");
    Sleep(ATTENTE_CONTROLE_MS);
    CTracer* tracer = GetTracer();
    // A mismatch only warns: the programming itself succeeded, so the method still returns OK.
    if (m_pScanner->CheckConfigCode(true) != 0)
    {
        TraceWarning(tracer, "", __FILE__, __LINE__, "ATTENTION : Erreur dans le controle de version");
        platform::message_box("Warning: versions mismatch", "", MB_OK);
    }
    else
        TraceWarning(tracer, "", __FILE__, __LINE__,
                     " ------------- Controle de version OK -------------------");
    // The OR adds the overtorque bit and keeps the debug modes already set.
    if (CGestionDonnees* donnees = m_pScanner->Donne_GestionDonnees())
        donnees->Affecte_ModeDebug(donnees->Donne_ModeDebug() | MODE_DEBUG_OVERTORQUE);
    return OK;
}

// Blends the image in place towards the face colour, so a second call on the same image fades it
// further. Images that are not 24-bit are left unchanged.
void CEmbarquePage::Fond(CDib& image, COLORREF face)
{
    if (image.BitCount() != 24)
        return;
    // A COLORREF holds red in its low byte, while 24-bit DIB pixels are stored blue first, hence
    // the reversed order here.
    const BYTE bleu = static_cast<BYTE>(face >> 16);
    const BYTE vert = static_cast<BYTE>(face >> 8);
    const BYTE rouge = static_cast<BYTE>(face);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
        {
            unsigned char* pixel = image.PixelPtr(x, y);
            pixel[0] = Fondu(pixel[0], bleu);
            pixel[1] = Fondu(pixel[1], vert);
            pixel[2] = Fondu(pixel[2], rouge);
        }
}
