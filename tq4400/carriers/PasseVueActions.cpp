// The carriers' hook actions: insertion, ejection and film presence through the carrier module.
#include "carriers/PasseVue.h"
#include "carriers/ServicesPasseVue.h"

#include "link/Attente.h"
#include "link/RegistreSpi.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_SPECIAL = "ScanDiapo";
constexpr const char* ORIGINE_CALIBRATION = "ScanCalib";
constexpr int GS_ERREUR_APS_INCOMPATIBLE = 0xC010;
constexpr std::uint8_t MODULE_PASSE_VUE = 0;
constexpr std::uint32_t REGISTRE_PREPARATION = 0;
constexpr std::uint32_t REGISTRE_SEUIL = 1; // read first as the APS carrier's software version
// Read by LitPresenceFilm as the film state, and written by the APS insertion with DETECTION_APS.
constexpr std::uint32_t REGISTRE_DETECTION = 2;
constexpr std::uint32_t DETECTION_APS = 128;
constexpr int MEDIA_NEGATIF = 1;
constexpr std::int32_t POSITION_REMBOBINAGE = -2000;

} // namespace

// The result is true whatever the text, so a hook that does nothing but call this never refuses
// its stage.
bool CPasseVue::Action(const char* texte) const
{
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "%s |> %s", m_Nom.c_str(), texte);
    return true;
}

// The derived carriers run this first and stop when it fails. A true result also proves that the
// services pointer is not null, which is why they go on to use it without a test.
bool CPasseVue::ActionInsertion()
{
    CTracer* tracer = GetTracer();
    const char* nom = m_Nom.c_str();
    TraceDebug(tracer, "", __FILE__, __LINE__, "%s |> action on insertion", nom);
    TraceDebug(tracer, "", __FILE__, __LINE__, "%s |>     testing hw scanner error", nom);
    IServicesPasseVue* commandes = Commandes();
    if (!commandes)
        return false;
    // Whatever was pending belongs to the carrier that left.
    if (const int erreur = commandes->GetGS_Error(); erreur != 0)
    {
        TraceWarning(tracer, ORIGINE_SPECIAL, __FILE__, __LINE__, "%s |>     on élimine une erreur (%s)", nom,
                     commandes->GetGS_ErrorText(erreur).c_str());
        commandes->SetGS_Error(0, 0);
    }
    TraceDebug(tracer, "", __FILE__, __LINE__, "%s |>     sending intensity acq informations + reset", nom);
    // The parameters are picked by carrier type and go out before the reset. If either command is
    // refused the insertion fails, but the old error has been cleared by then.
    const ParamAcqIntensite info = commandes->Donne_ParamAcqIntensite(m_Type);
    if (!commandes->INT_Control_InfoAcq(&info))
    {
        TraceError(tracer, ORIGINE_CALIBRATION, __FILE__, __LINE__,
                   "Writting Current Acquisition Infos Failed");
        return false;
    }
    if (!commandes->INT_Control_Reinit(true))
    {
        TraceError(tracer, ORIGINE_SPECIAL, __FILE__, __LINE__, "INT_Control_Reinit() a échoué");
        return false;
    }
    return true;
}

bool CPasseVue::ActionEjection()
{
    return Action("action eject");
}

// Exactly one command is sent and its result is returned: a motor move to -2000 when the debug
// cycle bit is set, the eject command otherwise. Null services refuse the ejection.
bool CPasseVue::EjecteBande()
{
    IServicesPasseVue* commandes = Commandes();
    if (!commandes)
        return false;
    if (commandes->EstModeDebug(MODE_DEBUG_CYCLE_PRESCAN_SCAN))
        return commandes->MT_Control_Position(POSITION_REMBOBINAGE);
    return commandes->FC_Control_Ejecte();
}

// Has to succeed before LitPresenceFilm is called: null services count as a failure here, and
// LitPresenceFilm uses the pointer without testing it.
bool CPasseVue::PrepareModule()
{
    IServicesPasseVue* commandes = Commandes();
    if (commandes && commandes->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_PREPARATION, 255))
        return true;
    TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "SPI_Control_EcritureReg() failed");
    return false;
}

// The output is written only after both exchanges have succeeded, so a caller must test the result
// before it uses the value.
bool CPasseVue::LitRegistre(std::uint32_t registre, std::uint8_t* valeur)
{
    IServicesPasseVue* commandes = Commandes();
    CTracer* tracer = GetTracer();
    if (!commandes || !commandes->SPI_Control_LectureReg(MODULE_PASSE_VUE, registre))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SPI_Control_LectureReg() failed");
        return false;
    }
    // The request only starts the read; the pause leaves the module time to fetch the register
    // before its answer is collected.
    AttenteMs(10);
    SRegistreSpi resultat;
    if (!commandes->SPI_Status_LectureReg(MODULE_PASSE_VUE, registre, &resultat))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SPI_Status_LectureReg() failed");
        return false;
    }
    *valeur = resultat.bValeur;
    return true;
}

// Relies on PrepareModule having run. A failed exchange returns before present is touched, so the
// caller keeps its earlier value.
int CPasseVue::LitPresenceFilm(bool& present)
{
    IServicesPasseVue* commandes = Commandes();
    // The threshold is written at every query, so a changed setting takes effect at once.
    const std::uint32_t seuil = static_cast<std::uint32_t>(m_pParametres->Donne_SeuilDetectionFilm()) & 0xFF;
    if (!commandes->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_SEUIL, seuil))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "SPI_Control_EcritureReg() failed");
        return GS_ERREUR_COMMUNICATION;
    }
    std::uint8_t etat = 0;
    if (!LitRegistre(REGISTRE_DETECTION, &etat))
        return GS_ERREUR_COMMUNICATION;
    // Only bit 0 counts: a state of 129 means film, 128 means none. As present is set before the
    // pending error is read, a caller can get a fresh answer together with a nonzero result.
    present = (etat & 1) != 0;
    return commandes->GetGS_Error();
}

bool CPasseVue135::ActionInsertion()
{
    if (!CPasseVue::ActionInsertion())
        return false;
    m_pServices->Affecte_Media(MEDIA_NEGATIF);
    return true;
}

bool CPasseVue135::ActionEjection()
{
    // The base call just traces and returns true, so its result is dropped and the outcome is that
    // of EjecteBande.
    CPasseVue::ActionEjection();
    return EjecteBande();
}

int CPasseVue135::Donne_PresenceFilm(bool& present)
{
    if (!PrepareModule())
        return GS_ERREUR_COMMUNICATION;
    return LitPresenceFilm(present);
}

bool CPasseVue120::ActionInsertion()
{
    if (!CPasseVue::ActionInsertion())
        return false;
    m_pServices->Affecte_Media(MEDIA_NEGATIF);
    return true;
}

bool CPasseVue120::ActionEjection()
{
    CPasseVue::ActionEjection();
    return EjecteBande();
}

int CPasseVue120::Donne_PresenceFilm(bool& present)
{
    if (!PrepareModule())
        return GS_ERREUR_COMMUNICATION;
    return LitPresenceFilm(present);
}

bool CPasseVueAPS::ActionInsertion()
{
    if (!CPasseVue::ActionInsertion())
        return false;
    // This is the register that LitPresenceFilm later reads back for its bit 0. The media is set
    // only once this write has succeeded.
    if (!Commandes()->SPI_Control_EcritureReg(MODULE_PASSE_VUE, REGISTRE_DETECTION, DETECTION_APS))
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "SPI_Control_EcritureReg() failed");
        return false;
    }
    m_pServices->Affecte_Media(MEDIA_NEGATIF);
    return true;
}

// The version has to be read before LitPresenceFilm runs, because that method writes the detection
// threshold to the same register.
int CPasseVueAPS::Donne_PresenceFilm(bool& present)
{
    if (!PrepareModule())
        return GS_ERREUR_COMMUNICATION;
    std::uint8_t version = 0;
    if (!LitRegistre(REGISTRE_SEUIL, &version))
        return GS_ERREUR_COMMUNICATION;
    // Version 20 is refused and 21 passes. The refusal is recorded as the scanner's GS error, and
    // present is left as it was.
    if (version < VERSION_MINIMALE)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "GS_ERROR_SW_APS_SOFT_INCOMPATIBLE (v%d < v21)",
                   version);
        Commandes()->SetGS_Error(GS_ERREUR_APS_INCOMPATIBLE, 0);
        return Commandes()->GetGS_Error();
    }
    return LitPresenceFilm(present);
}
