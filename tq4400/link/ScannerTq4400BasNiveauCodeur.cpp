// Encoder, error position, firmware log, dump and flash file commands.
#include "link/CommandeFrame.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanScsi";

constexpr std::uint8_t STA_ERR_POSITION = 0x60;
constexpr std::uint8_t STA_ERR_LOG = 0x62;
constexpr std::uint8_t STA_DUMP_FILM_LEVEL = 0x63;
constexpr std::uint8_t STA_DUMP_DATAGRAMME = 0x64;
constexpr std::uint8_t STA_DUMP_CODERS = 0x65;
constexpr std::uint8_t STA_CDR_NB_INFOS = 0x80;
constexpr std::uint8_t STA_CDR_TAB_INFOS = 0x81;
constexpr std::uint8_t STA_CDR_TIME_STAMP = 0x82;
constexpr std::uint8_t STA_CDR_TIME_STAMP_SUM = 0x83;
constexpr std::uint8_t STA_CDR_NB_TIME_STAMP = 0x84;
constexpr std::uint8_t STA_CDR_TOP_COURANT = 0x85;
constexpr std::uint8_t STA_FLASH_OUVRE = 0xB0;
constexpr std::uint8_t STA_FLASH_FERME = 0xB1;
constexpr std::uint8_t STA_FLASH_LIT = 0xB2;
constexpr std::uint8_t STA_FLASH_EFFACE = 0xB3;
constexpr std::uint8_t STA_FLASH_ETAT_ECRITURE = 0xB4;
constexpr std::uint8_t STA_FLASH_OPTIONS_ETAT = 0xB5;

constexpr std::uint8_t CTL_ERR_POSITIONNEMENT = 0x60;
constexpr std::uint8_t CTL_DUMP_FILM_LEVEL_INIT = 0x61;
constexpr std::uint8_t CTL_DUMP_DATAGRAMME_INIT = 0x62;
constexpr std::uint8_t CTL_DUMP_CODERS_INIT = 0x63;
constexpr std::uint8_t CTL_FLASH_ECRIT = 0xB0;
constexpr std::uint8_t CTL_FLASH_RESET = 0xB1;
constexpr std::uint8_t CTL_FLASH_OPTIONS_ECRIT = 0xB2;

constexpr std::uint32_t TAILLE_TIME_STAMP = 4;

} // namespace

bool CScannerTq4400BasNiveau::ERR_Status_(SErreurPosition* position)
{
    return STA(false, STA_ERR_POSITION, 0, 0, sizeof(SErreurPosition), position, "ERR_Status_()");
}

bool CScannerTq4400BasNiveau::ERR_Log(void* log64012)
{
    return STA(false, STA_ERR_LOG, 0, 0, TAILLE_LOG, log64012, "ERR_Log()");
}

bool CScannerTq4400BasNiveau::Dump_FilmLevel(void* dump64012)
{
    return STA(false, STA_DUMP_FILM_LEVEL, 0, 0, TAILLE_DUMP, dump64012, "Dump_FilmLevel()");
}

bool CScannerTq4400BasNiveau::DUMP_Datagramme(void* dump64012)
{
    return STA(false, STA_DUMP_DATAGRAMME, 0, 0, TAILLE_DUMP, dump64012, "DUMP_Datagramme()");
}

bool CScannerTq4400BasNiveau::DUMP_Coders(void* dump64012)
{
    return STA(false, STA_DUMP_CODERS, 0, 0, TAILLE_DUMP, dump64012, "DUMP_Coders()");
}

bool CScannerTq4400BasNiveau::CDR_Status_NbInfos(std::uint32_t* nb)
{
    return STA(true, STA_CDR_NB_INFOS, 0, 0, 4, nb, "CDR_Status_NbInfos()");
}

bool CScannerTq4400BasNiveau::CDR_Status_TabInfos(std::uint32_t premier, std::uint32_t nb, void* sortie,
                                                  std::uint32_t capacite)
{
    if (nb > 0 && (!sortie || !VerifieCapacite("CDR_Status_TabInfos", std::uint64_t{premier} + nb, capacite,
                                               __FILE__, __LINE__)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "CDR_Status_TabInfos(%d, %d)", static_cast<int>(premier),
               static_cast<int>(nb));
    return LectureParMorceaux(STA_CDR_TAB_INFOS, 0, premier, nb, TAILLE_INFO_CODEUR, sortie, __FILE__,
                              __LINE__);
}

bool CScannerTq4400BasNiveau::CDR_Status_TimeStamp(std::uint8_t selecteur, std::uint32_t premier,
                                                   std::uint32_t nb, std::uint32_t* sortie,
                                                   std::uint32_t capacite)
{
    if (nb > 0 && (!sortie || !VerifieCapacite("CDR_Status_TimeStamp", std::uint64_t{premier} + nb, capacite,
                                               __FILE__, __LINE__)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "CDR_Status_TimeStamp(%d, %d, %d)", selecteur,
               static_cast<int>(premier), static_cast<int>(nb));
    return LectureParMorceaux(STA_CDR_TIME_STAMP, selecteur, premier, nb, TAILLE_TIME_STAMP, sortie, __FILE__,
                              __LINE__);
}

bool CScannerTq4400BasNiveau::CDR_Status_TimeStampSum(std::uint8_t selecteur, std::uint32_t premier,
                                                      std::uint32_t nb, std::uint32_t* sortie,
                                                      std::uint32_t capacite)
{
    if (nb > 0 && (!sortie || !VerifieCapacite("CDR_Status_TimeStampSum", std::uint64_t{premier} + nb,
                                               capacite, __FILE__, __LINE__)))
        return false;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "CDR_Status_TimeStampSum(%d, %d, %d)", selecteur,
               static_cast<int>(premier), static_cast<int>(nb));
    return LectureParMorceaux(STA_CDR_TIME_STAMP_SUM, selecteur, premier, nb, TAILLE_TIME_STAMP, sortie,
                              __FILE__, __LINE__);
}

bool CScannerTq4400BasNiveau::CDR_Status_NbTimeStamp(std::uint8_t selecteur, std::uint32_t* nb)
{
    return STA(true, STA_CDR_NB_TIME_STAMP, selecteur, 0, 4, nb, "CDR_Status_NbTimeStamp()");
}

bool CScannerTq4400BasNiveau::CDR_Status_TopCourant(void* top8)
{
    return STA(true, STA_CDR_TOP_COURANT, 0, 0, TAILLE_TOP_CODEUR, top8, "CDR_Status_TopCourant()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_Ouvre(std::uint32_t fichier, std::uint8_t mode,
                                                  std::uint32_t* handle)
{
    return STA(true, STA_FLASH_OUVRE, mode, fichier, 4, handle, "Flash_Fichier_Ouvre()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_Ferme(std::uint32_t handle, std::uint32_t* etat)
{
    return STA(true, STA_FLASH_FERME, 0, handle, 4, etat, "Flash_Fichier_Ferme()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_Lit(std::uint32_t handle, void* donnees, std::uint32_t longueur)
{
    return STA(true, STA_FLASH_LIT, 0, handle, longueur, donnees, "Flash_Fichier_Lit()");
}

bool CScannerTq4400BasNiveau::Flash_Fichiers_Efface(std::uint32_t* etat)
{
    return STA(true, STA_FLASH_EFFACE, 0, 0, 4, etat, "Flash_Fichiers_Efface()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_EtatEcriture(std::uint32_t* etat)
{
    return STA(true, STA_FLASH_ETAT_ECRITURE, 0, 0, 4, etat, "Flash_Fichier_EtatEcriture()");
}

bool CScannerTq4400BasNiveau::Flash_Options_EtatCmd(std::uint32_t* etat)
{
    return STA(true, STA_FLASH_OPTIONS_ETAT, 0, 0, 4, etat, "Flash_Options_EtatCmd()");
}

bool CScannerTq4400BasNiveau::ERR_Positionnement(std::uint32_t code, std::uint32_t action)
{
    SErreurPosition position;
    position.dwCode = code;
    position.dwAction = action;
    return CTL(true, CTL_ERR_POSITIONNEMENT, 0, 0, sizeof position, &position, "ERR_Positionnement(%d,%d)",
               static_cast<int>(code), static_cast<int>(action));
}

bool CScannerTq4400BasNiveau::DUMP_FilmLevel_Init()
{
    return CTL(true, CTL_DUMP_FILM_LEVEL_INIT, 0, 0, 0, nullptr, "DUMP_FilmLevel_Init()");
}

bool CScannerTq4400BasNiveau::DUMP_Datagramme_Init()
{
    return CTL(true, CTL_DUMP_DATAGRAMME_INIT, 0, 0, 0, nullptr, "DUMP_Datagramme_Init()");
}

bool CScannerTq4400BasNiveau::DUMP_Coders_Init()
{
    return CTL(true, CTL_DUMP_CODERS_INIT, 0, 0, 0, nullptr, "DUMP_Coders_Init()");
}

bool CScannerTq4400BasNiveau::Flash_Fichier_Ecrit(std::uint32_t handle, const void* donnees,
                                                  std::uint32_t longueur)
{
    return CTL(true, CTL_FLASH_ECRIT, 0, handle, longueur, donnees, "Flash_Fichier_Ecrit()");
}

bool CScannerTq4400BasNiveau::Flash_Fichiers_Reset()
{
    return CTL(true, CTL_FLASH_RESET, 0, 0, 0, nullptr, "Flash_Fichiers_Reset()");
}

bool CScannerTq4400BasNiveau::Flash_Options_Ecrit(std::uint8_t option, const void* donnees,
                                                  std::uint32_t longueur)
{
    return CTL(true, CTL_FLASH_OPTIONS_ECRIT, option, 0, longueur, donnees, "Flash_Options_Ecrit()");
}
