// Film motor, APS mechanics, acquisition interface and slide carrier commands.
#include "link/CommandeFrame.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";

constexpr std::uint8_t CTL_MT_POSITION = 0x40;
constexpr std::uint8_t CTL_MT_POSITION_ZERO = 0x41;
constexpr std::uint8_t CTL_MT_AJOUTE_DELTA = 0x42;
constexpr std::uint8_t CTL_MT_ALLUME = 0x43;
constexpr std::uint8_t CTL_MT_CONSIGNES_PV = 0x44;
constexpr std::uint8_t CTL_MT_CALIBRATION_JEU = 0x45;
constexpr std::uint8_t CTL_MT_COMPENSATION_JEU = 0x46;
constexpr std::uint8_t CTL_APS_ALLUME = 0x50;
constexpr std::uint8_t CTL_APS_CONSIGNES_PV = 0x51;
constexpr std::uint8_t CTL_APS_ENGAGE = 0x52;
constexpr std::uint8_t CTL_APS_P4 = 0x53;
constexpr std::uint8_t CTL_APS_TIMINGS_CCD = 0x54;
constexpr std::uint8_t CTL_APS_RECHERCHE_PERFO = 0x56;
constexpr std::uint8_t CTL_APS_DEGAGE = 0x57;
constexpr std::uint8_t CTL_APS_POSITIONNE = 0x58;
constexpr std::uint8_t CTL_INT_INFO_ACQ = 0x59;
constexpr std::uint8_t CTL_INT_REINIT = 0x5A;
constexpr std::uint8_t CTL_DIA_ZERO_CHARIOT = 0xA0;
constexpr std::uint8_t CTL_DIA_DEBUT_AUTOFOCUS = 0xA1;
constexpr std::uint8_t CTL_DIA_POSITION_AUTOFOCUS = 0xA2;
constexpr std::uint8_t CTL_DIA_STOP_AUTOFOCUS = 0xA3;
constexpr std::uint8_t CTL_DIA_CONSIGNE_AUTOFOCUS = 0xA4;

constexpr std::uint8_t STA_MT_EST_ALLUME = 0x40;
constexpr std::uint8_t STA_MT_CONSIGNES_PV = 0x41;
constexpr std::uint8_t STA_MT_DELAIS_HSYNC = 0x42;
constexpr std::uint8_t STA_MT_TOP_COURANT = 0x43;
constexpr std::uint8_t STA_MT_COURANTS_APS = 0x44;
constexpr std::uint8_t STA_MT_PWM = 0x45;
constexpr std::uint8_t STA_INT_FIFO = 0x46;
constexpr std::uint8_t STA_INT_TAILLE_FIFO = 0x47;
constexpr std::uint8_t STA_MT_TOP_FIN_PRESCAN = 0x48;
constexpr std::uint8_t STA_MT_JEU = 0x49;
constexpr std::uint8_t STA_MT_INFO_MAGNETIQUE = 0x50;
constexpr std::uint8_t STA_APS_ENGAGEMENT = 0x52;
constexpr std::uint8_t STA_APS_P4 = 0x53;
constexpr std::uint8_t STA_APS_DEGAGEMENT = 0x54;
constexpr std::uint8_t STA_APS_POSITION = 0x55;
constexpr std::uint8_t STA_APS_RECHERCHE_PERFO = 0x56;
constexpr std::uint8_t STA_DIA_ZERO_CHARIOT = 0xA0;
constexpr std::uint8_t STA_DIA_AUTOFOCUS = 0xA1;
constexpr std::uint8_t STA_DIA_TAILLE_AUTOFOCUS = 0xA2;
constexpr std::uint8_t STA_DIA_NB_LIGNES_AUTOFOCUS = 0xA3;
constexpr std::uint8_t STA_DIA_VALEURS_AUTOFOCUS = 0xA4;
constexpr std::uint8_t STA_DIA_POSITION_AUTOFOCUS = 0xA5;
constexpr std::uint8_t STA_DIA_ZERO_INSTANTANE = 0xA6;

std::uint32_t Pas(std::int32_t valeur)
{
    return static_cast<std::uint32_t>(valeur);
}

} // namespace

bool CScannerTq4400BasNiveau::MT_Control_Position(std::int32_t position)
{
    return CTL(true, CTL_MT_POSITION, 0, Pas(position), 0, nullptr, "MT_Control_Position()");
}

bool CScannerTq4400BasNiveau::MT_Control_PositionZero()
{
    return CTL(true, CTL_MT_POSITION_ZERO, 0, 0, 0, nullptr, "MT_Control_PositionZero()");
}

bool CScannerTq4400BasNiveau::MT_Control_AjouteDelta(std::int32_t delta)
{
    return CTL(true, CTL_MT_AJOUTE_DELTA, 0, Pas(delta), 0, nullptr, "MT_Control_AjouteDelta(delta = %d)",
               delta);
}

bool CScannerTq4400BasNiveau::MT_Control_Allume(std::uint8_t valeur, std::uint8_t drapeau)
{
    return CTL(true, CTL_MT_ALLUME, drapeau ? 2 : 1, valeur, 0, nullptr, "MT_Control_Allume()");
}

bool CScannerTq4400BasNiveau::MT_Control_Eteint()
{
    return CTL(true, CTL_MT_ALLUME, 0, 0xFF, 0, nullptr, "MT_Control_Eteint()");
}

bool CScannerTq4400BasNiveau::MT_Control_ConsignesPV(const void* consignes28)
{
    return CTL(true, CTL_MT_CONSIGNES_PV, 0, 0, TAILLE_CONSIGNES_PV, consignes28, "MT_Control_ConsignesPV()");
}

bool CScannerTq4400BasNiveau::MT_Calibration_Jeu()
{
    return CTL(true, CTL_MT_CALIBRATION_JEU, 0, 0, 0, nullptr, "MT_Calibration_Jeu()");
}

bool CScannerTq4400BasNiveau::MT_Compensation_Jeu(std::int32_t compensation)
{
    return CTL(true, CTL_MT_COMPENSATION_JEU, 0, Pas(compensation), 0, nullptr, "MT_Compensation_Jeu()");
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Allume(std::uint32_t valeur)
{
    return CTL(true, CTL_APS_ALLUME, 1, valeur, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Eteint()
{
    return CTL(true, CTL_APS_ALLUME, 0, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_ConsignesPV_APS(const void* consignes52, std::uint8_t param1)
{
    return CTL(true, CTL_APS_CONSIGNES_PV, param1, 0, TAILLE_CONSIGNES_PV_APS, consignes52, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Engage()
{
    return CTL(true, CTL_APS_ENGAGE, 0, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_P4()
{
    return CTL(true, CTL_APS_P4, 0, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_TimingsCCD(std::uint8_t param1, const TimingsCCD& timings)
{
    return CTL(true, CTL_APS_TIMINGS_CCD, param1, 0, sizeof(TimingsCCD), &timings, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Recherche_Perfo(std::uint8_t valeur)
{
    return CTL(true, CTL_APS_RECHERCHE_PERFO, valeur, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Degage()
{
    return CTL(true, CTL_APS_DEGAGE, 0, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_PositionneAPS(std::int32_t position)
{
    return CTL(true, CTL_APS_POSITIONNE, 0, Pas(position), 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::INT_Control_InfoAcq(const void* info20)
{
    return CTL(true, CTL_INT_INFO_ACQ, 0, 0, TAILLE_INFO_ACQ, info20, "INT_Control_InfoAcq()");
}

bool CScannerTq4400BasNiveau::INT_Control_Reinit(bool drapeau)
{
    return CTL(true, CTL_INT_REINIT, drapeau ? 1 : 0, 0, 0, nullptr, "INT_Control_Reinit(%s)",
               drapeau ? "true" : "false");
}

bool CScannerTq4400BasNiveau::DIA_Control_ZeroChariot()
{
    return CTL(true, CTL_DIA_ZERO_CHARIOT, 0, 0, 0, nullptr, "DIA_Control_ZeroChariot()");
}

bool CScannerTq4400BasNiveau::DIA_Control_DebutAutofocus(const void* parametres16)
{
    return CTL(true, CTL_DIA_DEBUT_AUTOFOCUS, 0, 0, TAILLE_DEBUT_AUTOFOCUS, parametres16,
               "DIA_Control_DebutAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Control_PositionAutofocus(std::uint8_t position)
{
    return CTL(true, CTL_DIA_POSITION_AUTOFOCUS, position, 0, 0, nullptr, "DIA_Control_PositionAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Control_StopAutofocus()
{
    return CTL(true, CTL_DIA_STOP_AUTOFOCUS, 0, 0, 0, nullptr, "DIA_Control_StopAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Control_ConsigneAutofocus(std::uint8_t consigne)
{
    return CTL(true, CTL_DIA_CONSIGNE_AUTOFOCUS, consigne, 0, 0, nullptr, "DIA_Control_ConsigneAutofocus()");
}

bool CScannerTq4400BasNiveau::MT_Status_EstAllume(std::uint32_t* allume)
{
    return STA(true, STA_MT_EST_ALLUME, 0, 0, 4, allume, "MT_Status_EstAllume()");
}

bool CScannerTq4400BasNiveau::MT_Status_ConsignesPV(void* consignes28)
{
    return STA(true, STA_MT_CONSIGNES_PV, 0, 0, TAILLE_CONSIGNES_PV, consignes28, "MT_Status_ConsignesPV()");
}

bool CScannerTq4400BasNiveau::MT_Status_DelaisHsync(std::uint32_t nb, std::uint32_t* valeurs)
{
    return STA(true, STA_MT_DELAIS_HSYNC, 0, nb, 4 * nb, valeurs, "MT_Status_DelaisHsync()");
}

bool CScannerTq4400BasNiveau::MT_Status_TopMoteurCourant(std::int32_t* top)
{
    return STA(true, STA_MT_TOP_COURANT, 0, 0, 4, top, "MT_Status_TopMoteurCourant()");
}

bool CScannerTq4400BasNiveau::MT_Status_TableauCourantsAPS(std::uint32_t nb, std::uint32_t* valeurs)
{
    return STA(true, STA_MT_COURANTS_APS, 0, nb, 4 * nb, valeurs, "MT_Status_TableauCourantsAPS()");
}

bool CScannerTq4400BasNiveau::MT_Status_TableauPWM(std::uint32_t nb, std::uint32_t* valeurs)
{
    return STA(true, STA_MT_PWM, 0, nb, 4 * nb, valeurs, "MT_Status_TableauPWM()");
}

bool CScannerTq4400BasNiveau::INT_Status_Fifo(std::uint32_t nb, std::uint32_t* valeurs)
{
    return STA(true, STA_INT_FIFO, 0, nb, 4 * nb, valeurs, "INT_Status_Fifo(%ld, %p)", static_cast<long>(nb),
               static_cast<void*>(valeurs));
}

bool CScannerTq4400BasNiveau::INT_Status_TailleFifo(std::uint32_t* taille)
{
    return STA(true, STA_INT_TAILLE_FIFO, 0, 0, 4, taille, "INT_Status_TailleFifo(%ld (in))",
               static_cast<long>(taille ? *taille : 0));
}

bool CScannerTq4400BasNiveau::MT_Status_TopMoteurFinPrescan(std::int32_t* top)
{
    return STA(true, STA_MT_TOP_FIN_PRESCAN, 0, 0, 4, top, "MT_Status_TopMoteurFinPrescan()");
}

bool CScannerTq4400BasNiveau::MT_Status_Jeu(std::int32_t* jeu)
{
    return STA(true, STA_MT_JEU, 0, 0, 4, jeu, "MT_Status_Jeu()");
}

bool CScannerTq4400BasNiveau::MT_Status_InfoMagnetique(void* tampon32768)
{
    return STA(true, STA_MT_INFO_MAGNETIQUE, 0, 0, TAILLE_INFO_MAGNETIQUE, tampon32768, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_EtatEngagement(std::uint32_t* etat)
{
    return STA(true, STA_APS_ENGAGEMENT, 0, 0, 4, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_P4(std::uint32_t* etat)
{
    return STA(true, STA_APS_P4, 0, 0, 4, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_EtatDegagement(std::uint32_t* etat)
{
    return STA(true, STA_APS_DEGAGEMENT, 0, 0, 4, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_EtatPosition(std::uint32_t* etat)
{
    return STA(true, STA_APS_POSITION, 0, 0, 4, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_Recherche_Perfo(std::uint32_t* etat)
{
    return STA(true, STA_APS_RECHERCHE_PERFO, 0, 0, 4, etat, nullptr);
}

bool CScannerTq4400BasNiveau::DIA_Status_ZeroChariot(std::uint32_t* etat)
{
    return STA(true, STA_DIA_ZERO_CHARIOT, 0, 0, 4, etat, "DIA_Status_ZeroChariot()");
}

bool CScannerTq4400BasNiveau::DIA_Status_Autofocus(std::uint32_t* etat)
{
    return STA(true, STA_DIA_AUTOFOCUS, 0, 0, 4, etat, "DIA_Status_Autofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Status_TailleAutofocus(std::uint32_t* taille)
{
    return STA(true, STA_DIA_TAILLE_AUTOFOCUS, 0, 0, 4, taille, "DIA_Status_TailleAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Status_NbLignesAutofocus(std::uint32_t* nbLignes)
{
    return STA(true, STA_DIA_NB_LIGNES_AUTOFOCUS, 0, 0, 4, nbLignes, "DIA_Status_NbLignesAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Status_ValeursAutofocus(std::uint32_t nbLignes, std::uint32_t* valeurs,
                                                          std::uint32_t capacite)
{
    if (nbLignes > 0 &&
        (!valeurs || !VerifieCapacite("DIA_Status_ValeursAutofocus", nbLignes, capacite, __FILE__, __LINE__)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "DIA_Status_NbLignesAutofocus()");
    for (std::uint32_t ligne = 0; ligne < nbLignes; ++ligne)
    {
        if (!EnvoieStatusTrace(STA_DIA_VALEURS_AUTOFOCUS, 0, ligne, 4, valeurs + ligne, __FILE__, __LINE__))
        {
            SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
            return false;
        }
    }
    return true;
}

bool CScannerTq4400BasNiveau::DIA_Status_PositionAutofocus(std::uint32_t* position)
{
    return STA(true, STA_DIA_POSITION_AUTOFOCUS, 0, 0, 4, position, "DIA_Status_PositionAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Status_ZeroChariotInstanne(std::uint32_t* etat)
{
    return STA(true, STA_DIA_ZERO_INSTANTANE, 0, 0, 4, etat, "DIA_Status_ZeroChariotInstanne()");
}
