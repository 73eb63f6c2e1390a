// Which carrier is in the scanner, film and cartridge presence, standby, abort and the Pro model.
#include <algorithm>
#include <cctype>

#include "carriers/PasseVue.h"
#include "link/Attente.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/waitable.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr int LECTURES_TYPE = 5;
constexpr std::uint32_t MEMOIRE_MODELE_PRO = 0x15900000;
constexpr std::size_t OCTET_CARTOUCHE_PRESENTE = 19;
constexpr std::uint8_t MODE_EJECTION = 6;
constexpr std::uint8_t MODULE_CARRIER = 0;

// A zero timeout makes this a poll that returns at once. A null handle counts as not signalled, so
// a caller without a stop event can pass null.
bool EstSignale(HANDLE evenement)
{
    return evenement && WaitForSingleObject(evenement, 0) == WAIT_OBJECT_0;
}

} // namespace

// Answers the carrier as a zero-based type, or -1 when there is none or it can't be read.
// Donne_TypeDocument gives the same information as a one-based code with 0 for none, so the two
// results must not be mixed.
int CScannerTq4400::Donne_TypePasseVue()
{
    if (m_bForceTypeDocument)
    {
        // The forced type is kept one-based in slot 2 of the current parameters: a stored 3 is
        // answered as 2, and a stored 0 or 5 as -1. The scanner isn't asked at all in this mode.
        const int type = m_ParametresCourants[2].first;
        return type >= 1 && type <= 4 ? type - 1 : -1;
    }
    // Only an answer of -1 is read again, as a successful read may still find no carrier. Five
    // reads have four pauses of 10 ms between them, so an empty scanner costs about 40 ms plus the
    // reads.
    for (int lecture = 0; lecture < LECTURES_TYPE; ++lecture)
    {
        std::int32_t type = -1;
        // A failed read is no carrier, not the 135 one: the link error is pending.
        if (!FC_Status_Type(&type))
            return -1;
        if (type != -1)
            return type;
        if (lecture + 1 < LECTURES_TYPE)
            AttenteMs(10);
    }
    return -1;
}

// Unlike Donne_TypePasseVue, this reads the link once, without retries, and hands back a forced
// type as stored, without a range check.
int CScannerTq4400::Donne_TypeDocument()
{
    if (m_bForceTypeDocument)
        return m_ParametresCourants[2].first;
    std::int32_t type = -1;
    if (!FC_Status_Type(&type))
        return 0;
    // Raw types 0 to 3 become 1 to 4, so a read of 2 gives 3; -1 or anything above 3 gives 0.
    return type >= 0 && type <= 3 ? type + 1 : 0;
}

// The type is the one-based code, since Donne_TypePasseVue takes 1 off it. It overwrites slot 2
// even when force is false.
void CScannerTq4400::ForceTypeDocument(bool force, int type)
{
    m_bForceTypeDocument = force;
    m_ParametresCourants[2].first = type;
}

// The return value is the link error, not the type. It is read after the type so that it covers
// that read, and lets the caller tell an empty scanner from a failed link when the type is -1.
int CScannerTq4400::Donne_TypePasseVueEtErreur(int* type)
{
    const int passeVue = Donne_TypePasseVue();
    if (type)
        *type = passeVue;
    return m_nGSError;
}

int CScannerTq4400::Donne_PresenceFilm(bool* present)
{
    bool presence = false;
    CPasseVue* const passeVue = m_pPasseVueCourante;
    // Without a current carrier the answer is no film, along with the stored link error, which may
    // be 0. A zero result alone therefore doesn't prove that a carrier was asked.
    const int resultat = passeVue ? passeVue->Donne_PresenceFilm(presence) : m_nGSError.load();
    if (present)
        *present = presence;
    return resultat;
}

// Returns 1 only if film presence stays the same for the whole period. A change returns 0 with the
// output set to false; a stop request or absent settings return 0 and leave the output as the
// caller had it.
int CScannerTq4400::Donne_PresenceFilmSurPeriode(bool* present, HANDLE evenementArret)
{
    if (!m_pGestionDonnees)
        return 0;
    const std::uint32_t periode = m_pGestionDonnees->Donne_PeriodePresenceFilm();
    const std::uint32_t tranche = m_pGestionDonnees->Donne_TranchePresenceFilm();
    bool reference = false;
    Donne_PresenceFilm(&reference);
    const DWORD debut = GetTickCount();
    bool lue = reference;
    // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (GetTickCount() - debut <= periode)
    {
        if (EstSignale(evenementArret))
            return 0;
        AttenteMs(tranche);
        // Tested again after the pause so that a stop raised during the slice isn't followed by
        // one more film read.
        if (EstSignale(evenementArret))
            return 0;
        Donne_PresenceFilm(&lue);
        if (lue != reference)
        {
            if (present)
                *present = false;
            return 0;
        }
    }
    if (present)
        *present = reference;
    return 1;
}

// The output is cleared first, so false together with a non-zero return means unknown rather than
// no cartridge.
int CScannerTq4400::Donne_PresenceCartouche(bool* present)
{
    if (present)
        *present = false;
    std::vector<std::uint8_t> status(TAILLE_STATUS);
    if (GEN_Status(status.data()))
    {
        if (present)
            *present = status[OCTET_CARTOUCHE_PRESENTE] != 0;
    }
    else
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "GEN_Status() failed");
    return m_nGSError;
}

bool CScannerTq4400::ControlScanner()
{
    // A cancelled cycle still switches the lamp off and ejects in its last step: the standby waits for it
    // rather than driving the same lamp from two threads.
    if (!AttendFinCycleTravailleur())
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "ControlScanner() refused: a cycle is still running");
        return false;
    }
    return LampeOff();
}

bool CScannerTq4400::LampeOff()
{
    const std::shared_ptr<CLamp> lampe = CreeLampe();
    // The shared pointer keeps the lamp alive for the length of the call. The leading :: is needed
    // because the member of the same name hides the free function.
    return ::LampeOff(lampe.get());
}

// Ejection is refused unless the scanner's error can be read and is reported as corrected. Both
// refusals come before any command is sent and before the worker is told to abort.
bool CScannerTq4400::AbortAndEject()
{
    CTracer* tracer = GetTracer();
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "CScannerTq4400::AbortAndEject()");
    bool corrige = false;
    if (!GetScannerErrorCorrected(&corrige))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GetScannerErrorCorrected() failed");
        return false;
    }
    if (!corrige)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GetScannerErrorCorrected() returned %d",
                   corrige ? 1 : 0);
        return false;
    }
    GEN_Control_Mode(MODE_EJECTION);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "MODE_SCANNER_DO_EJECTION");
    if (m_pThread)
        m_pThread->AbortUtilisateur();
    return true;
}

// A register is read in two steps, a request and then a fetch of the answer, with 200 ms left
// after each command. The output is written only when a valid level came back.
bool CScannerTq4400::MesureSeuilDetectionFilm(int type, int* seuil)
{
    if (!SPI_Control_EcritureReg(MODULE_CARRIER, 0, 255))
        return false;
    AttenteMs(200);
    if (!SPI_Control_LectureReg(MODULE_CARRIER, 8))
        return false;
    AttenteMs(200);
    SRegistreSpi registre;
    if (!SPI_Status_LectureReg(MODULE_CARRIER, 8, &registre))
        return false;
    // An answer not marked valid holds no level: storing its zero would blind film detection.
    if (registre.bValide == 0)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "MesureSeuilDetectionFilm(%d) : no level read",
                   type);
        return false;
    }
    // The threshold is 80 % of the measured level, cut to an integer: a level of 201 gives 160.
    const int valeur = static_cast<int>(registre.bValeur * 0.8);
    if (seuil)
        *seuil = valeur;
    if (!m_pGestionDonnees)
        return true;
    // The type is zero-based here. Any other type still gets its measured value through the
    // output, but nothing is stored in the settings.
    switch (type)
    {
    case 0:
        m_pGestionDonnees->Affecte_SeuilDetectionFilm135(valeur);
        break;
    case 1:
        m_pGestionDonnees->Affecte_SeuilDetectionFilmAps(valeur);
        break;
    case 2:
        m_pGestionDonnees->Affecte_SeuilDetectionFilm120(valeur);
        break;
    default:
        break;
    }
    return true;
}

// The return value tells whether the scanner answered; the model is in the output, which is false
// on failure. Callers need both, as in EstModelePro(&pro) && pro.
bool CScannerTq4400::EstModelePro(bool* pro)
{
    if (pro)
        *pro = false;
    std::uint32_t memoire = 0;
    if (!GEN_Status_ScanPhoto(0, &memoire))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "GEN_Status_ScanPhoto() failed");
        return false;
    }
    std::string nom = Donne_Nom();
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold for accented letters.
    std::transform(nom.begin(), nom.end(), nom.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const bool force120 = m_pGestionDonnees && m_pGestionDonnees->EstForce120HR();
    // Enough memory is required in both cases; the forced 120 HR setting replaces only the name
    // test.
    if (pro)
        *pro = memoire > MEMOIRE_MODELE_PRO && (nom == "TQ4400 PRO" || force120);
    return true;
}
