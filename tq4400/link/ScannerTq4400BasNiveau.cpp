// The command set's object and the frame shared by every command.
#include "link/ScannerTq4400BasNiveau.h"

#include <cstdint>
#include <cstdio>

#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";

} // namespace

CScannerTq4400BasNiveau::CScannerTq4400BasNiveau(HWND fenetreClient, const char* nomDevice)
    : CScannerAbstrait(fenetreClient), CTQScsiEmbarque(nomDevice)
{
}

CScannerTq4400BasNiveau::CScannerTq4400BasNiveau(HWND fenetreClient, int indexDevice)
    : CScannerAbstrait(fenetreClient), CTQScsiEmbarque(indexDevice)
{
}

CScannerTq4400BasNiveau::~CScannerTq4400BasNiveau()
{
    // Gives up only this object's share: a caller still holding the pointer keeps the lamp alive
    // until it lets go. Resetting here also puts that release ahead of the trace below.
    m_pLampe.reset();
    TraceDebug(GetTracer(), "ScanTq4400", __FILE__, __LINE__, "~CScannerTq4400BasNiveau()");
}

CTQScsiEmbarque::HRESULT CScannerTq4400BasNiveau::EnumereScanners(int capacite, ZSCANScannerInfo* infos,
                                                                  int* nbInfos)
{
    // Static, so a host can list devices before any scanner object exists. The table goes in
    // without a length, which is why its null end row must stay last.
    return EnumereDevices(g_ModelesTq4400, capacite, infos, nbInfos);
}

// Placeholder for the handler that ERR_Status_ErreurScanner calls on a non-zero error word. A
// concrete scanner class has to override it, or the first reported error lands in this abort
// trace.
void CScannerTq4400BasNiveau::HardwareErrorExist(SErreurScanner)
{
    TraceAbort(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "HardwareErrorExist() n'est pas instanciée dans CScannerTq4400");
}

void CScannerTq4400BasNiveau::HardwareWarningExist(SErreurScanner)
{
    TraceAbort(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "HardwareWarningExist() n'est pas instanciée dans CScannerTq4400");
}

void CScannerTq4400BasNiveau::SetGS_Error(int, int)
{
    TraceAbort(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "SetGS_Error() n'est pas instanciée dans CScannerTq4400");
}

int CScannerTq4400BasNiveau::GetGS_Error()
{
    TraceAbort(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "GetGS_Error() n'est pas instanciée dans CScannerTq4400");
    // 0 is the value for no pending error.
    return 0;
}

std::string CScannerTq4400BasNiveau::GetGS_ErrorText(int code) const
{
    char texte[16];
    // At least four hex digits: 5 gives "0x0005" and 0xC002 gives "0xC002". A negative code prints
    // eight digits, still within the 16-byte buffer.
    std::snprintf(texte, sizeof texte, "0x%04X", static_cast<unsigned>(code));
    return texte;
}

// Returns whether the exchange worked, not whether the scanner is healthy: a record that carries
// an error still yields true, and its content reaches the caller through the two handlers.
bool CScannerTq4400BasNiveau::ERR_Status_ErreurScanner()
{
    const SCommande& poll = Donne_Commande(eCommande::ERR_Status_ErreurScanner);
    SErreurScanner erreur;
    static_assert(sizeof erreur == 36, "the scanner's error record");
    // Goes straight to the link instead of through Commande, because Cadre itself calls this
    // method for polled commands. The table row's size must not exceed the 36-byte record that
    // receives the answer.
    const bool ok = EnvoieStatusTrace(poll.numero, 0, 0, poll.taille, &erreur);
    if (!ok)
    {
        SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
        return false;
    }
    if (erreur.dwErreur != 0)
        HardwareErrorExist(erreur);
    // Tested independently of the error word, so a record carrying both raises the error first and
    // then the warning.
    if (erreur.dwWarning != 0)
        HardwareWarningExist(erreur);
    return true;
}

// Passing a plain string as the origin builds the SOrigine at the call site, so the trace shows
// the caller's file and line rather than this one.
void CScannerTq4400BasNiveau::EcritTrace(SOrigine origine, const char* format, ...)
{
    CTracer* tracer = GetTracer();
    if (!tracer)
        return;
    va_list args;
    va_start(args, format);
    tracer->AjouteEntree(TRACE_DEBUG, origine.nom, origine.lieu.file_name(),
                         static_cast<int>(origine.lieu.line()), format, args);
    va_end(args);
}

bool CScannerTq4400BasNiveau::Commande(SEnvoi envoi, std::uint8_t param1, std::uint32_t param2,
                                       const void* donnees, const char* format, ...)
{
    // A counted row's size is that of one element, so sending it from here would transfer a single
    // element whatever the caller meant.
    if (envoi.commande.compte)
    {
        TraceError(GetTracer(), envoi.origine, envoi.lieu.file_name(), static_cast<int>(envoi.lieu.line()),
                   "%s: sent without its count", envoi.commande.nom);
        return false;
    }
    va_list args;
    va_start(args, format);
    const bool ok = Cadre(envoi, param1, param2, envoi.commande.taille, donnees, format, args);
    va_end(args);
    return ok;
}

bool CScannerTq4400BasNiveau::CommandeComptee(SEnvoi envoi, std::uint8_t param1, std::uint32_t param2,
                                              std::uint32_t nombre, const void* donnees, const char* format,
                                              ...)
{
    if (!envoi.commande.compte)
    {
        TraceError(GetTracer(), envoi.origine, envoi.lieu.file_name(), static_cast<int>(envoi.lieu.line()),
                   "%s: a fixed-size command sent with a count", envoi.commande.nom);
        return false;
    }
    va_list args;
    va_start(args, format);
    // Widened to 64 bits before multiplying: 8-byte elements times 536870912 make 4294967296,
    // which would wrap to 0 in 32 bits and slip past the length check in Cadre.
    const bool ok =
        Cadre(envoi, param1, param2, std::uint64_t{envoi.commande.taille} * nombre, donnees, format, args);
    va_end(args);
    return ok;
}

// Common path of Commande and CommandeComptee: argument checks, error poll, trace, exchange, then
// the GS error. The refusals return false without raising a GS error, so false alone does not
// prove that the link failed.
bool CScannerTq4400BasNiveau::Cadre(const SEnvoi& envoi, std::uint8_t param1, std::uint32_t param2,
                                    std::uint64_t longueur, const void* donnees, const char* format,
                                    va_list args)
{
    const SCommande& commande = envoi.commande;
    const char* fichier = envoi.lieu.file_name();
    const int ligne = static_cast<int>(envoi.lieu.line());
    // A missing data area or a length beyond the block's field is the caller's mistake, not a link
    // failure: nothing is sent.
    if (longueur > UINT32_MAX || commande.sens == eSens::Monitor)
    {
        // A Monitor row ends up here too, whatever its length, since this frame only handles
        // control and status exchanges.
        TraceError(GetTracer(), envoi.origine, fichier, ligne, "%s: %llu bytes cannot be sent", commande.nom,
                   static_cast<unsigned long long>(longueur));
        return false;
    }
    if (longueur > 0 && !donnees)
    {
        TraceError(GetTracer(), envoi.origine, fichier, ligne, "command 0x%02X: no data area for %u bytes",
                   commande.numero, static_cast<unsigned>(longueur));
        return false;
    }
    // Polled before the exchange so that errors already pending are reported ahead of this
    // command. The result is not tested: after a failed poll the command is still sent.
    if (commande.poll)
        ERR_Status_ErreurScanner();
    // args can be walked only once, and this is its single use. With a null format it is left
    // untouched.
    if (format)
    {
        CTracer* tracer = GetTracer();
        if (tracer)
            tracer->AjouteEntree(TRACE_DEBUG, envoi.origine, fichier, ligne, format, args);
    }
    // The narrowing loses nothing, as longer values were refused above.
    const auto taille = static_cast<std::uint32_t>(longueur);
    // A status command's data area is the caller's output.
    const bool ok = commande.sens == eSens::Control
                        ? EnvoieControlTrace(commande.numero, param1, param2, taille, donnees, envoi.lieu)
                        : EnvoieStatusTrace(commande.numero, param1, param2, taille,
                                            const_cast<void*>(donnees), envoi.lieu);
    if (!ok)
        SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
    return ok;
}

// Splits a long read into exchanges of at most 128 elements and stops at the first failure,
// leaving the earlier pieces in the output. It bypasses Cadre, so there is no error poll and no
// capacity check here; the caller must have checked that premier + nb elements fit.
bool CScannerTq4400BasNiveau::LectureParMorceaux(eCommande id, std::uint8_t param1, std::uint32_t premier,
                                                 std::uint32_t nb, void* sortie, std::source_location lieu)
{
    constexpr std::uint32_t MAX_PAR_MORCEAU = 128;
    const SCommande& commande = Donne_Commande(id);
    auto* octets = static_cast<std::uint8_t*>(sortie);
    while (nb > 0)
    {
        const std::uint32_t n = nb < MAX_PAR_MORCEAU ? nb : MAX_PAR_MORCEAU;
        // The count sits in the top byte and the first element in the low 24 bits. Reading 300
        // elements from 100 sends 0x80000064, 0x800000E4, then 0x2C000164 for the last 44.
        const std::uint32_t param2 = (premier & 0xFFFFFF) | (n << 24);
        // The offset uses the absolute element number, so sortie must point to element 0 of the
        // array and not to the first one requested.
        if (!EnvoieStatusTrace(commande.numero, param1, param2, commande.Longueur(n),
                               octets + static_cast<std::size_t>(premier) * commande.taille, lieu))
        {
            SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
            return false;
        }
        premier += n;
        nb -= n;
    }
    return true;
}

// fin is one past the last element: 20 values from index 10 give 30, which an array of 30 just
// holds. Being 64 bits wide, it can carry the sum of two 32-bit values without wrapping, provided
// the caller adds them in 64 bits.
bool CScannerTq4400BasNiveau::VerifieCapacite(const char* commande, std::uint64_t fin, std::uint32_t capacite,
                                              std::source_location lieu)
{
    if (fin <= capacite)
        return true;
    TraceError(GetTracer(), ORIGINE, lieu.file_name(), static_cast<int>(lieu.line()),
               "%s: %llu values do not fit an array of %u", commande, static_cast<unsigned long long>(fin),
               static_cast<unsigned>(capacite));
    return false;
}
