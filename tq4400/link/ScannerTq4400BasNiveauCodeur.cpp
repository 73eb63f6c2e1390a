// Encoder, error position, firmware log, dump and flash file commands.
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

// Origin label for the chunked reads, which call EcritTrace themselves. The methods that go
// through Commande or CommandeComptee pass only their text and leave this constant out.
constexpr const char* ORIGINE = "ScanScsi";

} // namespace

// ERR_Positionnement sends the same SErreurPosition structure as a payload; here it is the
// destination, so a change to its layout touches both directions.
bool CScannerTq4400BasNiveau::ERR_Status_(SErreurPosition* position)
{
    return Commande(eCommande::ERR_Status_, 0, 0, position, "ERR_Status_()");
}

// The call carries a pointer but no length or capacity. The caller must therefore supply a buffer
// big enough for the whole reply, as for the three dump reads below.
bool CScannerTq4400BasNiveau::ERR_Log(void* log64012)
{
    return Commande(eCommande::ERR_Log, 0, 0, log64012, "ERR_Log()");
}

bool CScannerTq4400BasNiveau::Dump_FilmLevel(void* dump64012)
{
    return Commande(eCommande::Dump_FilmLevel, 0, 0, dump64012, "Dump_FilmLevel()");
}

bool CScannerTq4400BasNiveau::DUMP_Datagramme(void* dump64012)
{
    return Commande(eCommande::DUMP_Datagramme, 0, 0, dump64012, "DUMP_Datagramme()");
}

bool CScannerTq4400BasNiveau::DUMP_Coders(void* dump64012)
{
    return Commande(eCommande::DUMP_Coders, 0, 0, dump64012, "DUMP_Coders()");
}

bool CScannerTq4400BasNiveau::CDR_Status_NbInfos(std::uint32_t* nb)
{
    return Commande(eCommande::CDR_Status_NbInfos, 0, 0, nb, "CDR_Status_NbInfos()");
}

// Arguments are checked first, then ERR_Status_ErreurScanner runs, then the trace is written and
// the read starts. The two time stamp reads below keep the same order.
bool CScannerTq4400BasNiveau::CDR_Status_TabInfos(std::uint32_t premier, std::uint32_t nb, void* sortie,
                                                  std::uint32_t capacite)
{
    // The end of the range is checked, not its length: premier 10 and nb 5 give 15, so capacite
    // has to count from entry 0 of the table. The sum is made in 64 bits because premier
    // 0xFFFFFFFF plus nb 1 would wrap to 0 in 32 bits and pass for a tiny request. With nb 0
    // neither sortie nor capacite is looked at, and the method still goes through the trace and
    // the read call.
    if (nb > 0 && (!sortie || !VerifieCapacite("CDR_Status_TabInfos", std::uint64_t{premier} + nb, capacite)))
        return false;
    ERR_Status_ErreurScanner();
    // The casts match %d in the variable argument list. A value from 2^31 upwards shows as
    // negative in the trace, while the read below uses the unsigned original.
    EcritTrace(ORIGINE, "CDR_Status_TabInfos(%d, %d)", static_cast<int>(premier), static_cast<int>(nb));
    return LectureParMorceaux(eCommande::CDR_Status_TabInfos, 0, premier, nb, sortie);
}

// Works like CDR_Status_TabInfos, with selecteur in the slot where that method passes 0.
bool CScannerTq4400BasNiveau::CDR_Status_TimeStamp(std::uint8_t selecteur, std::uint32_t premier,
                                                   std::uint32_t nb, std::uint32_t* sortie,
                                                   std::uint32_t capacite)
{
    // A refused range returns before ERR_Status_ErreurScanner and the read, so sortie is left as
    // it was. As above, capacite is measured against premier + nb.
    if (nb > 0 &&
        (!sortie || !VerifieCapacite("CDR_Status_TimeStamp", std::uint64_t{premier} + nb, capacite)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "CDR_Status_TimeStamp(%d, %d, %d)", selecteur, static_cast<int>(premier),
               static_cast<int>(nb));
    return LectureParMorceaux(eCommande::CDR_Status_TimeStamp, selecteur, premier, nb, sortie);
}

// Differs from CDR_Status_TimeStamp only in the command and the texts, so a change to the range
// check or call order in one belongs in the other too.
bool CScannerTq4400BasNiveau::CDR_Status_TimeStampSum(std::uint8_t selecteur, std::uint32_t premier,
                                                      std::uint32_t nb, std::uint32_t* sortie,
                                                      std::uint32_t capacite)
{
    if (nb > 0 &&
        (!sortie || !VerifieCapacite("CDR_Status_TimeStampSum", std::uint64_t{premier} + nb, capacite)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "CDR_Status_TimeStampSum(%d, %d, %d)", selecteur, static_cast<int>(premier),
               static_cast<int>(nb));
    return LectureParMorceaux(eCommande::CDR_Status_TimeStampSum, selecteur, premier, nb, sortie);
}

bool CScannerTq4400BasNiveau::CDR_Status_NbTimeStamp(std::uint8_t selecteur, std::uint32_t* nb)
{
    return Commande(eCommande::CDR_Status_NbTimeStamp, selecteur, 0, nb, "CDR_Status_NbTimeStamp()");
}

bool CScannerTq4400BasNiveau::CDR_Status_TopCourant(void* top8)
{
    return Commande(eCommande::CDR_Status_TopCourant, 0, 0, top8, "CDR_Status_TopCourant()");
}

// The parameter order is not that of the signature: mode goes in the first command parameter and
// fichier in the second. Flash_Fichier_Ferme, Flash_Fichier_Lit and Flash_Fichier_Ecrit put the
// handle in that second place.
bool CScannerTq4400BasNiveau::Flash_Fichier_Ouvre(std::uint32_t fichier, std::uint8_t mode,
                                                  std::uint32_t* handle)
{
    return Commande(eCommande::Flash_Fichier_Ouvre, mode, fichier, handle, "Flash_Fichier_Ouvre()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_Ferme(std::uint32_t handle, std::uint32_t* etat)
{
    return Commande(eCommande::Flash_Fichier_Ferme, 0, handle, etat, "Flash_Fichier_Ferme()");
}

// The handle takes the second parameter, so longueur travels only as the count for
// CommandeComptee. The caller guarantees that donnees has room for it, as no separate capacity is
// passed.
bool CScannerTq4400BasNiveau::Flash_Fichier_Lit(std::uint32_t handle, void* donnees, std::uint32_t longueur)
{
    return CommandeComptee(eCommande::Flash_Fichier_Lit, 0, handle, longueur, donnees, "Flash_Fichier_Lit()");
}

bool CScannerTq4400BasNiveau::Flash_Fichiers_Efface(std::uint32_t* etat)
{
    return Commande(eCommande::Flash_Fichiers_Efface, 0, 0, etat, "Flash_Fichiers_Efface()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_EtatEcriture(std::uint32_t* etat)
{
    return Commande(eCommande::Flash_Fichier_EtatEcriture, 0, 0, etat, "Flash_Fichier_EtatEcriture()");
}

bool CScannerTq4400BasNiveau::Flash_Options_EtatCmd(std::uint32_t* etat)
{
    return Commande(eCommande::Flash_Options_EtatCmd, 0, 0, etat, "Flash_Options_EtatCmd()");
}

bool CScannerTq4400BasNiveau::ERR_Positionnement(std::uint32_t code, std::uint32_t action)
{
    // Only the code and the action are set here; any other field keeps what the definition of
    // SErreurPosition gives it. The structure lives on the stack, so its address is valid only
    // until this method returns.
    SErreurPosition position;
    position.dwCode = code;
    position.dwAction = action;
    return Commande(eCommande::ERR_Positionnement, 0, 0, &position, "ERR_Positionnement(%d,%d)",
                    static_cast<int>(code), static_cast<int>(action));
}

// The prefix is DUMP here and Dump in the matching read. The enumerators differ in the same way,
// so both spellings must be kept.
bool CScannerTq4400BasNiveau::DUMP_FilmLevel_Init()
{
    return Commande(eCommande::DUMP_FilmLevel_Init, 0, 0, nullptr, "DUMP_FilmLevel_Init()");
}

bool CScannerTq4400BasNiveau::DUMP_Datagramme_Init()
{
    return Commande(eCommande::DUMP_Datagramme_Init, 0, 0, nullptr, "DUMP_Datagramme_Init()");
}

bool CScannerTq4400BasNiveau::DUMP_Coders_Init()
{
    return Commande(eCommande::DUMP_Coders_Init, 0, 0, nullptr, "DUMP_Coders_Init()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_Ecrit(std::uint32_t handle, const void* donnees,
                                                  std::uint32_t longueur)
{
    return CommandeComptee(eCommande::Flash_Fichier_Ecrit, 0, handle, longueur, donnees,
                           "Flash_Fichier_Ecrit()");
}

bool CScannerTq4400BasNiveau::Flash_Fichiers_Reset()
{
    return Commande(eCommande::Flash_Fichiers_Reset, 0, 0, nullptr, "Flash_Fichiers_Reset()");
}

// The option number goes in the first parameter and the second stays 0, unlike the file write
// above, which leaves the first at 0 and puts its handle in the second.
bool CScannerTq4400BasNiveau::Flash_Options_Ecrit(std::uint8_t option, const void* donnees,
                                                  std::uint32_t longueur)
{
    return CommandeComptee(eCommande::Flash_Options_Ecrit, option, 0, longueur, donnees,
                           "Flash_Options_Ecrit()");
}
