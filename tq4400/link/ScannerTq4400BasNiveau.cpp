// The command set's object and the frame shared by every command.
#include "link/ScannerTq4400BasNiveau.h"

#include <cstdio>

#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";
constexpr std::uint8_t STA_ERREUR_SCANNER = 0x61;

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
    m_pLampe.reset();
    TraceDebug(GetTracer(), "ScanTq4400", __FILE__, __LINE__, "~CScannerTq4400BasNiveau()");
}

CTQScsiEmbarque::HRESULT CScannerTq4400BasNiveau::EnumereScanners(int capacite, ZSCANScannerInfo* infos,
                                                                  int* nbInfos)
{
    return EnumereDevices(g_ModelesTq4400, capacite, infos, nbInfos);
}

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
    return 0;
}

std::string CScannerTq4400BasNiveau::GetGS_ErrorText(int code)
{
    char texte[16];
    std::snprintf(texte, sizeof texte, "0x%04X", static_cast<unsigned>(code));
    return texte;
}

bool CScannerTq4400BasNiveau::ERR_Status_ErreurScanner()
{
    SErreurScanner erreur;
    const bool ok = EnvoieStatusTrace(STA_ERREUR_SCANNER, 0, 0, sizeof erreur, &erreur, __FILE__, __LINE__);
    if (!ok)
    {
        SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
        return false;
    }
    if (erreur.dwErreur != 0)
        HardwareErrorExist(erreur);
    if (erreur.dwWarning != 0)
        HardwareWarningExist(erreur);
    return true;
}

void CScannerTq4400BasNiveau::EcritTrace(const char* origine, const char* fichier, int ligne,
                                         const char* format, ...)
{
    CTracer* tracer = GetTracer();
    if (!tracer)
        return;
    va_list args;
    va_start(args, format);
    tracer->AjouteEntree(TRACE_DEBUG, origine, fichier, ligne, format, args);
    va_end(args);
}

bool CScannerTq4400BasNiveau::Commande(eSens sens, bool poll, const char* origine, const char* fichier,
                                       int ligne, std::uint8_t numero, std::uint8_t param1,
                                       std::uint32_t param2, std::uint32_t longueur, void* donnees,
                                       const char* format, ...)
{
    // A missing data area is the caller's mistake, not a link failure: nothing is sent.
    if (longueur > 0 && !donnees)
    {
        TraceError(GetTracer(), origine, fichier, ligne, "command 0x%02X: no data area for %u bytes", numero,
                   static_cast<unsigned>(longueur));
        return false;
    }
    if (poll)
        ERR_Status_ErreurScanner();
    if (format)
    {
        CTracer* tracer = GetTracer();
        if (tracer)
        {
            va_list args;
            va_start(args, format);
            tracer->AjouteEntree(TRACE_DEBUG, origine, fichier, ligne, format, args);
            va_end(args);
        }
    }
    const bool ok = sens == eSens::Control
                        ? EnvoieControlTrace(numero, param1, param2, longueur, donnees, fichier, ligne)
                        : EnvoieStatusTrace(numero, param1, param2, longueur, donnees, fichier, ligne);
    if (!ok)
        SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
    return ok;
}

bool CScannerTq4400BasNiveau::LectureParMorceaux(std::uint8_t numero, std::uint8_t param1,
                                                 std::uint32_t premier, std::uint32_t nb,
                                                 std::uint32_t tailleElement, void* sortie,
                                                 const char* fichier, int ligne)
{
    constexpr std::uint32_t MAX_PAR_MORCEAU = 128;
    auto* octets = static_cast<std::uint8_t*>(sortie);
    while (nb > 0)
    {
        const std::uint32_t n = nb < MAX_PAR_MORCEAU ? nb : MAX_PAR_MORCEAU;
        const std::uint32_t param2 = (premier & 0xFFFFFF) | (n << 24);
        if (!EnvoieStatusTrace(numero, param1, param2, n * tailleElement,
                               octets + static_cast<std::size_t>(premier) * tailleElement, fichier, ligne))
        {
            SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
            return false;
        }
        premier += n;
        nb -= n;
    }
    return true;
}

bool CScannerTq4400BasNiveau::VerifieCapacite(const char* commande, std::uint64_t fin, std::uint32_t capacite,
                                              const char* fichier, int ligne)
{
    if (fin <= capacite)
        return true;
    TraceError(GetTracer(), ORIGINE, fichier, ligne, "%s: %llu values do not fit an array of %u", commande,
               static_cast<unsigned long long>(fin), static_cast<unsigned>(capacite));
    return false;
}
