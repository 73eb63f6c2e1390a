// Film motor, APS mechanics, acquisition interface and slide carrier commands.
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

// Used here only by DIA_Status_ValeursAutofocus, which writes its own trace; the other methods
// leave tracing to Commande or CommandeComptee.
constexpr const char* ORIGINE = "ScanScsi";

// Carries a signed motor value through the unsigned second command parameter. The conversion is
// modulo 2^32, so the bit pattern survives: -1 becomes 0xFFFFFFFF. Use it wherever a signed
// quantity is sent.
std::uint32_t Pas(std::int32_t valeur)
{
    return static_cast<std::uint32_t>(valeur);
}

} // namespace

bool CScannerTq4400BasNiveau::MT_Control_Position(std::int32_t position)
{
    return Commande(eCommande::MT_Control_Position, 0, Pas(position), nullptr, "MT_Control_Position()");
}

bool CScannerTq4400BasNiveau::MT_Control_PositionZero()
{
    return Commande(eCommande::MT_Control_PositionZero, 0, 0, nullptr, "MT_Control_PositionZero()");
}

// The trace gets the signed delta and the command gets the converted one: -200 is logged as -200
// and sent as 0xFFFFFF38.
bool CScannerTq4400BasNiveau::MT_Control_AjouteDelta(std::int32_t delta)
{
    return Commande(eCommande::MT_Control_AjouteDelta, 0, Pas(delta), nullptr,
                    "MT_Control_AjouteDelta(delta = %d)", delta);
}

// The value goes in the second parameter, and drapeau only chooses the first: 0 gives 1, any other
// value gives 2. Thus valeur 50 with drapeau 0 sends (1, 50), and with drapeau 7 it sends (2, 50).
bool CScannerTq4400BasNiveau::MT_Control_Allume(std::uint8_t valeur, std::uint8_t drapeau)
{
    return Commande(eCommande::MT_Control_Allume, drapeau ? 2 : 1, valeur, nullptr, "MT_Control_Allume()");
}

// The first parameter is 0, which MT_Control_Allume never sends.
bool CScannerTq4400BasNiveau::MT_Control_Eteint()
{
    return Commande(eCommande::MT_Control_Eteint, 0, 0xFF, nullptr, "MT_Control_Eteint()");
}

// The block is sent as it stands in memory, with no size argument, so consignes28 must point to a
// complete block. MT_Status_ConsignesPV has the matching reading signature.
bool CScannerTq4400BasNiveau::MT_Control_ConsignesPV(const void* consignes28)
{
    return Commande(eCommande::MT_Control_ConsignesPV, 0, 0, consignes28, "MT_Control_ConsignesPV()");
}

bool CScannerTq4400BasNiveau::MT_Calibration_Jeu()
{
    return Commande(eCommande::MT_Calibration_Jeu, 0, 0, nullptr, "MT_Calibration_Jeu()");
}

bool CScannerTq4400BasNiveau::MT_Compensation_Jeu(std::int32_t compensation)
{
    return Commande(eCommande::MT_Compensation_Jeu, 0, Pas(compensation), nullptr, "MT_Compensation_Jeu()");
}

// The null in the last place means that no trace text is supplied. The MT_APS commands in this
// file all do this, so Commande must go on accepting a null format.
bool CScannerTq4400BasNiveau::MT_APS_Control_Allume(std::uint32_t valeur)
{
    return Commande(eCommande::MT_APS_Control_Allume, 1, valeur, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Eteint()
{
    return Commande(eCommande::MT_APS_Control_Eteint, 0, 0, nullptr, nullptr);
}

// The parameter order is turned round: param1 comes last in the signature but goes first in the
// command, and the block follows as payload.
bool CScannerTq4400BasNiveau::MT_APS_Control_ConsignesPV_APS(const void* consignes52, std::uint8_t param1)
{
    return Commande(eCommande::MT_APS_Control_ConsignesPV_APS, param1, 0, consignes52, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Engage()
{
    return Commande(eCommande::MT_APS_Control_Engage, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_P4()
{
    return Commande(eCommande::MT_APS_Control_P4, 0, 0, nullptr, nullptr);
}

// The caller's structure is used directly as payload, without a copy made here. The memory layout
// of TimingsCCD is therefore part of the command, and moving a field would change the data sent.
bool CScannerTq4400BasNiveau::MT_APS_Control_TimingsCCD(std::uint8_t param1, const TimingsCCD& timings)
{
    return Commande(eCommande::MT_APS_Control_TimingsCCD, param1, 0, &timings, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Recherche_Perfo(std::uint8_t valeur)
{
    return Commande(eCommande::MT_APS_Control_Recherche_Perfo, valeur, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Control_Degage()
{
    return Commande(eCommande::MT_APS_Control_Degage, 0, 0, nullptr, nullptr);
}

// The target position is signed, so it goes through Pas like the film motor positions.
bool CScannerTq4400BasNiveau::MT_APS_Control_PositionneAPS(std::int32_t position)
{
    return Commande(eCommande::MT_APS_Control_PositionneAPS, 0, Pas(position), nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::INT_Control_InfoAcq(const void* info20)
{
    return Commande(eCommande::INT_Control_InfoAcq, 0, 0, info20, "INT_Control_InfoAcq()");
}

// The flag is written out as 1 or 0 for the command and as a word for the %s in the trace.
bool CScannerTq4400BasNiveau::INT_Control_Reinit(bool drapeau)
{
    return Commande(eCommande::INT_Control_Reinit, drapeau ? 1 : 0, 0, nullptr, "INT_Control_Reinit(%s)",
                    drapeau ? "true" : "false");
}

bool CScannerTq4400BasNiveau::DIA_Control_ZeroChariot()
{
    return Commande(eCommande::DIA_Control_ZeroChariot, 0, 0, nullptr, "DIA_Control_ZeroChariot()");
}

bool CScannerTq4400BasNiveau::DIA_Control_DebutAutofocus(const void* parametres16)
{
    return Commande(eCommande::DIA_Control_DebutAutofocus, 0, 0, parametres16,
                    "DIA_Control_DebutAutofocus()");
}

// The position goes in the first, 8-bit parameter, unlike motor positions, which take the second
// and may be negative.
bool CScannerTq4400BasNiveau::DIA_Control_PositionAutofocus(std::uint8_t position)
{
    return Commande(eCommande::DIA_Control_PositionAutofocus, position, 0, nullptr,
                    "DIA_Control_PositionAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Control_StopAutofocus()
{
    return Commande(eCommande::DIA_Control_StopAutofocus, 0, 0, nullptr, "DIA_Control_StopAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Control_ConsigneAutofocus(std::uint8_t consigne)
{
    return Commande(eCommande::DIA_Control_ConsigneAutofocus, consigne, 0, nullptr,
                    "DIA_Control_ConsigneAutofocus()");
}

bool CScannerTq4400BasNiveau::MT_Status_EstAllume(std::uint32_t* allume)
{
    return Commande(eCommande::MT_Status_EstAllume, 0, 0, allume, "MT_Status_EstAllume()");
}

bool CScannerTq4400BasNiveau::MT_Status_ConsignesPV(void* consignes28)
{
    return Commande(eCommande::MT_Status_ConsignesPV, 0, 0, consignes28, "MT_Status_ConsignesPV()");
}

// nb is passed twice: as the second command parameter, which tells the scanner how many values are
// wanted, and as the count for CommandeComptee. The two must stay equal. No capacity is given, so
// valeurs must have room for nb entries. The two table reads and INT_Status_Fifo below follow the
// same pattern.
bool CScannerTq4400BasNiveau::MT_Status_DelaisHsync(std::uint32_t nb, std::uint32_t* valeurs)
{
    return CommandeComptee(eCommande::MT_Status_DelaisHsync, 0, nb, nb, valeurs, "MT_Status_DelaisHsync()");
}

// The destination is a signed integer, so a negative position arrives as such and no counterpart
// to Pas is needed on reading.
bool CScannerTq4400BasNiveau::MT_Status_TopMoteurCourant(std::int32_t* top)
{
    return Commande(eCommande::MT_Status_TopMoteurCourant, 0, 0, top, "MT_Status_TopMoteurCourant()");
}

bool CScannerTq4400BasNiveau::MT_Status_TableauCourantsAPS(std::uint32_t nb, std::uint32_t* valeurs)
{
    return CommandeComptee(eCommande::MT_Status_TableauCourantsAPS, 0, nb, nb, valeurs,
                           "MT_Status_TableauCourantsAPS()");
}

bool CScannerTq4400BasNiveau::MT_Status_TableauPWM(std::uint32_t nb, std::uint32_t* valeurs)
{
    return CommandeComptee(eCommande::MT_Status_TableauPWM, 0, nb, nb, valeurs, "MT_Status_TableauPWM()");
}

bool CScannerTq4400BasNiveau::INT_Status_Fifo(std::uint32_t nb, std::uint32_t* valeurs)
{
    // The casts to long and void* give the variable argument list exactly the types that %ld and
    // %p require.
    return CommandeComptee(eCommande::INT_Status_Fifo, 0, nb, nb, valeurs, "INT_Status_Fifo(%ld, %p)",
                           static_cast<long>(nb), static_cast<void*>(valeurs));
}

// The trace shows the value held in *taille before the command runs, so the caller must initialise
// it even though the command uses it as a destination. A null pointer is traced as 0 instead of
// being read.
bool CScannerTq4400BasNiveau::INT_Status_TailleFifo(std::uint32_t* taille)
{
    return Commande(eCommande::INT_Status_TailleFifo, 0, 0, taille, "INT_Status_TailleFifo(%ld (in))",
                    static_cast<long>(taille ? *taille : 0));
}

bool CScannerTq4400BasNiveau::MT_Status_TopMoteurFinPrescan(std::int32_t* top)
{
    return Commande(eCommande::MT_Status_TopMoteurFinPrescan, 0, 0, top, "MT_Status_TopMoteurFinPrescan()");
}

bool CScannerTq4400BasNiveau::MT_Status_Jeu(std::int32_t* jeu)
{
    return Commande(eCommande::MT_Status_Jeu, 0, 0, jeu, "MT_Status_Jeu()");
}

// Like the MT_APS commands, this one supplies no trace text. The buffer size is not passed either,
// so the caller must provide room for the full block.
bool CScannerTq4400BasNiveau::MT_Status_InfoMagnetique(void* tampon32768)
{
    return Commande(eCommande::MT_Status_InfoMagnetique, 0, 0, tampon32768, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_EtatEngagement(std::uint32_t* etat)
{
    return Commande(eCommande::MT_APS_Status_EtatEngagement, 0, 0, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_P4(std::uint32_t* etat)
{
    return Commande(eCommande::MT_APS_Status_P4, 0, 0, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_EtatDegagement(std::uint32_t* etat)
{
    return Commande(eCommande::MT_APS_Status_EtatDegagement, 0, 0, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_EtatPosition(std::uint32_t* etat)
{
    return Commande(eCommande::MT_APS_Status_EtatPosition, 0, 0, etat, nullptr);
}

bool CScannerTq4400BasNiveau::MT_APS_Status_Recherche_Perfo(std::uint32_t* etat)
{
    return Commande(eCommande::MT_APS_Status_Recherche_Perfo, 0, 0, etat, nullptr);
}

bool CScannerTq4400BasNiveau::DIA_Status_ZeroChariot(std::uint32_t* etat)
{
    return Commande(eCommande::DIA_Status_ZeroChariot, 0, 0, etat, "DIA_Status_ZeroChariot()");
}

bool CScannerTq4400BasNiveau::DIA_Status_Autofocus(std::uint32_t* etat)
{
    return Commande(eCommande::DIA_Status_Autofocus, 0, 0, etat, "DIA_Status_Autofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Status_TailleAutofocus(std::uint32_t* taille)
{
    return Commande(eCommande::DIA_Status_TailleAutofocus, 0, 0, taille, "DIA_Status_TailleAutofocus()");
}

bool CScannerTq4400BasNiveau::DIA_Status_NbLignesAutofocus(std::uint32_t* nbLignes)
{
    return Commande(eCommande::DIA_Status_NbLignesAutofocus, 0, 0, nbLignes,
                    "DIA_Status_NbLignesAutofocus()");
}

// Reads one value per request instead of a block. Arguments are checked before the scanner is
// addressed; with nbLignes 0 the method writes its trace, skips the loop and returns true, even if
// valeurs is null.
bool CScannerTq4400BasNiveau::DIA_Status_ValeursAutofocus(std::uint32_t nbLignes, std::uint32_t* valeurs,
                                                          std::uint32_t capacite)
{
    if (nbLignes > 0 && (!valeurs || !VerifieCapacite("DIA_Status_ValeursAutofocus", nbLignes, capacite)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "DIA_Status_NbLignesAutofocus()");
    // One lookup serves the whole loop, because each line uses the same command number and the
    // same fixed reply size.
    const SCommande& valeursAutofocus = Donne_Commande(eCommande::DIA_Status_ValeursAutofocus);
    // The line number is both the second command parameter and the index in valeurs: three lines
    // take three requests, for 0, 1 and 2. Each slot is one 32-bit integer, so the reply size in
    // the descriptor must not exceed four bytes, or a line would spill into the next slot.
    for (std::uint32_t ligne = 0; ligne < nbLignes; ++ligne)
    {
        if (!EnvoieStatusTrace(valeursAutofocus.numero, 0, ligne, valeursAutofocus.taille, valeurs + ligne))
        {
            // The first failure ends the read, where GEN_Status_SumG carries on with its next
            // chunk. Lines already read stay in valeurs, and those after the failed one are not
            // touched.
            SetGS_Error(GS_ERREUR_COMMUNICATION, 0);
            return false;
        }
    }
    return true;
}

bool CScannerTq4400BasNiveau::DIA_Status_PositionAutofocus(std::uint32_t* position)
{
    return Commande(eCommande::DIA_Status_PositionAutofocus, 0, 0, position,
                    "DIA_Status_PositionAutofocus()");
}

// Uses a command of its own, distinct from DIA_Status_ZeroChariot, so the two states are requested
// separately.
bool CScannerTq4400BasNiveau::DIA_Status_ZeroChariotInstanne(std::uint32_t* etat)
{
    return Commande(eCommande::DIA_Status_ZeroChariotInstanne, 0, 0, etat,
                    "DIA_Status_ZeroChariotInstanne()");
}
