// Lamp, filter, film carrier, SPI register and peripheral module commands.
#include "link/Attente.h"
#include "link/CommandeFrame.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

#include <cstring>

namespace
{

constexpr const char* ORIGINE = "ScanScsi";
constexpr const char* ORIGINE_LAMPE = "ScanLampe";

constexpr std::uint8_t CTL_SIGNATURE = 0x0B;
constexpr std::uint8_t CTL_SPI_ECRITURE = 0x10;
constexpr std::uint8_t CTL_SPI_LECTURE = 0x11;
constexpr std::uint8_t CTL_FL_POSITION = 0x20;
constexpr std::uint8_t CTL_FL_LAMPE_CONFIG = 0x21;
constexpr std::uint8_t CTL_FL_LAMPE_RESET = 0x22;
constexpr std::uint8_t CTL_FL_LAMPE = 0x23;
constexpr std::uint8_t CTL_FC_RESET = 0x30;
constexpr std::uint8_t CTL_PERIPH_LECTURE_DATA = 0x31;
constexpr std::uint8_t CTL_FC_NIVEAUX_FILM = 0x32;
constexpr std::uint8_t CTL_FC_DETECTE_CARTOUCHE = 0x33;
constexpr std::uint8_t CTL_FC_EJECTE = 0x34;
constexpr std::uint8_t CTL_FC_POURCENT_NIVEAU = 0x35;

constexpr std::uint8_t STA_SIGNATURE = 0x0B;
constexpr std::uint8_t STA_SPI_LECTURE = 0x10;
constexpr std::uint8_t STA_FL_POSITION = 0x20;
constexpr std::uint8_t STA_FL_LAMPE = 0x21;
constexpr std::uint8_t STA_FC_FILM_PRESENT = 0x30;
constexpr std::uint8_t STA_FC_VERSION = 0x31;
constexpr std::uint8_t STA_FC_TYPE = 0x32;
constexpr std::uint8_t STA_FC_APS_EN_CARTOUCHE = 0x33;
constexpr std::uint8_t STA_FC_CONFIG_DONE = 0x34;
constexpr std::uint8_t STA_PERIPH_LECTURE_DATA = 0x35;
constexpr std::uint8_t STA_FC_VERIF_DONE = 0x36;
constexpr std::uint8_t STA_FC_NB_BYTES_TO_PROGRAM = 0x37;
constexpr std::uint8_t STA_FC_NIVEAUX_FILM = 0x38;
constexpr std::uint8_t STA_FC_NOUVEAU = 0x39;
constexpr std::uint8_t STA_EEPROM_PROGRAMME = 0x90;
constexpr std::uint8_t STA_EEPROM_CONTENU = 0x91;

constexpr std::uint32_t TAILLE_NIVEAU_FILM = 8;

// Lamp order (12 bytes): voltage in mV, infrared flag, three bytes without value, third argument.
struct SOrdreLampe
{
    std::uint32_t dwMillivolt;
    std::uint8_t bIR;
    std::uint8_t reserve[3];
    std::uint32_t dwTroisieme;
};
static_assert(sizeof(SOrdreLampe) == 12, "lamp order is 12 bytes");

} // namespace

bool CScannerTq4400BasNiveau::Peripherique_Control_Signature(std::uint8_t peripherique)
{
    return CTL(true, CTL_SIGNATURE, peripherique, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::SPI_Control_EcritureReg(std::uint8_t module, std::uint32_t registre,
                                                      std::uint32_t valeur)
{
    const std::uint32_t param2 = (valeur & 0xFF) << 8 | (registre & 0xFF);
    return CTL(true, CTL_SPI_ECRITURE, module, param2, 0, nullptr,
               "SPI_Control_EcritureReg(module=%X, reg=%X, val=%X)", module, static_cast<unsigned>(registre),
               static_cast<unsigned>(valeur));
}

bool CScannerTq4400BasNiveau::SPI_Control_LectureReg(std::uint8_t module, std::uint32_t registre)
{
    return CTL(true, CTL_SPI_LECTURE, module, registre & 0xFF, 0, nullptr,
               "SPI_Control_LectureReg(module=%X, reg=%X)", module, static_cast<unsigned>(registre));
}

bool CScannerTq4400BasNiveau::FL_Control_Position(std::uint8_t position)
{
    return CTL(true, CTL_FL_POSITION, position, 0, 0, nullptr, "FL_Control_Position(%d)", position);
}

bool CScannerTq4400BasNiveau::FL_Control_Lampe_Config(std::uint32_t secondesSteady, std::uint32_t secondesOff,
                                                      std::uint32_t secondes3, std::uint32_t secondes4)
{
    // Arguments in seconds, the scanner counts in milliseconds.
    const std::uint32_t config[4] = {secondesSteady * 1000, secondesOff * 1000, secondes3 * 1000,
                                     secondes4 * 1000};
    return Commande(eSens::Control, true, ORIGINE_LAMPE, __FILE__, __LINE__, CTL_FL_LAMPE_CONFIG, 0, 0,
                    sizeof config, const_cast<std::uint32_t*>(config), "FL_Control_Lampe_Config(%ld,%ld)",
                    static_cast<long>(secondesSteady), static_cast<long>(secondesOff));
}

bool CScannerTq4400BasNiveau::FL_Control_Lampe_Reset()
{
    return Commande(eSens::Control, true, ORIGINE_LAMPE, __FILE__, __LINE__, CTL_FL_LAMPE_RESET, 0, 0, 0,
                    nullptr, "FL_Control_Lampe_Reset()");
}

bool CScannerTq4400BasNiveau::FL_Control_Lampe(std::uint32_t millivolt, bool infrarouge,
                                               std::uint32_t troisieme)
{
    SOrdreLampe ordre{millivolt, static_cast<std::uint8_t>(infrarouge ? 1 : 0), {0, 0, 0}, troisieme};
    return Commande(eSens::Control, true, ORIGINE_LAMPE, __FILE__, __LINE__, CTL_FL_LAMPE, 0, 0, sizeof ordre,
                    &ordre, "FL_Control_Lampe(%ld,%d,%ld)", static_cast<long>(millivolt), infrarouge ? 1 : 0,
                    static_cast<long>(troisieme));
}

bool CScannerTq4400BasNiveau::FC_Control_Reset(std::uint8_t valeur)
{
    return CTL(true, CTL_FC_RESET, valeur, 0, 0, nullptr, "FC_Control_Reset()");
}

bool CScannerTq4400BasNiveau::Peripherique_Control_LectureData(const void* donnees, std::uint32_t longueur)
{
    return CTL(true, CTL_PERIPH_LECTURE_DATA, 0, 0, longueur, donnees, "Peripherique_Control_LectureData()");
}

bool CScannerTq4400BasNiveau::FC_Control_NiveauxFilm(std::uint32_t valeur)
{
    return CTL(true, CTL_FC_NIVEAUX_FILM, 0, valeur, 0, nullptr, "FC_Control_NiveauxFilm(%ld)",
               static_cast<long>(valeur));
}

bool CScannerTq4400BasNiveau::FC_Control_DetecteCartouche(bool detecte)
{
    return CTL(true, CTL_FC_DETECTE_CARTOUCHE, detecte ? 1 : 0, 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::FC_Control_Ejecte()
{
    return CTL(true, CTL_FC_EJECTE, 0, 0, 0, nullptr, "FC_Control_Ejecte()");
}

bool CScannerTq4400BasNiveau::FC_Control_PourcentNiveauFilm(std::uint32_t pourcent)
{
    return CTL(true, CTL_FC_POURCENT_NIVEAU, 0, pourcent, 0, nullptr, "FC_Control_PourcentNiveauFilm(%ld)",
               static_cast<long>(pourcent));
}

bool CScannerTq4400BasNiveau::Peripherique_Statut_Signature_Byte(std::uint8_t signature[3])
{
    return STA(true, STA_SIGNATURE, 0, 0, 3, signature, "Peripherique_Statut_Signature_Byte()");
}

bool CScannerTq4400BasNiveau::SPI_Status_LectureReg(std::uint8_t module, std::uint32_t registre,
                                                    SRegistreSpi* resultat)
{
    return STA(true, STA_SPI_LECTURE, module, registre & 0xFF, sizeof(SRegistreSpi), resultat,
               "SPI_Status_LectureReg(module=%X, reg=%X, &Regli )", module, static_cast<unsigned>(registre));
}

bool CScannerTq4400BasNiveau::FL_Status_Position(std::uint32_t* position)
{
    return STA(true, STA_FL_POSITION, 0, 0, 4, position, "FL_Status_Position()");
}

bool CScannerTq4400BasNiveau::FL_Status_Lampe(void* status56)
{
    return STA(true, STA_FL_LAMPE, 0, 0, TAILLE_STATUS_LAMPE, status56, nullptr);
}

bool CScannerTq4400BasNiveau::FC_Status_FilmPresent(std::uint32_t* present)
{
    return STA(true, STA_FC_FILM_PRESENT, 0, 0, 4, present, "FC_Status_FilmPresent()");
}

bool CScannerTq4400BasNiveau::FC_Status_Version(std::uint32_t* version)
{
    return STA(true, STA_FC_VERSION, 0, 0, 4, version, "FC_Status_Version()");
}

bool CScannerTq4400BasNiveau::FC_Status_Type(std::int32_t* type)
{
    return STA(true, STA_FC_TYPE, 0, 0, 4, type, "FC_Status_Type()");
}

bool CScannerTq4400BasNiveau::FC_FilmAPSEnCartouche(std::uint32_t* enCartouche)
{
    return STA(true, STA_FC_APS_EN_CARTOUCHE, 0, 0, 4, enCartouche, "FC_FilmAPSEnCartouche()");
}

bool CScannerTq4400BasNiveau::FC_Status_ConfigDone(std::uint32_t* fait)
{
    return STA(true, STA_FC_CONFIG_DONE, 0, 0, 4, fait, "FC_Status_ConfigDone()");
}

bool CScannerTq4400BasNiveau::Peripherique_Status_LectureData(void* donnees, std::uint32_t longueur)
{
    return STA(true, STA_PERIPH_LECTURE_DATA, 0, 0, longueur, donnees, "Peripherique_Control_LectureData()");
}

bool CScannerTq4400BasNiveau::FC_Status_VerifDone(std::uint32_t* fait)
{
    return STA(true, STA_FC_VERIF_DONE, 0, 0, 4, fait, "FC_Status_VerifDone()");
}

bool CScannerTq4400BasNiveau::FC_Status_NbBytesToProgram(std::uint32_t* reste)
{
    return STA(true, STA_FC_NB_BYTES_TO_PROGRAM, 0, 0, 4, reste, "FC_Status_NbBytesToProgram()");
}

bool CScannerTq4400BasNiveau::FC_Status_NiveauxFilm(std::uint32_t nbNiveaux, bool drapeau, void* niveaux,
                                                    std::uint32_t capacite)
{
    if (!VerifieCapacite("FC_Status_NiveauxFilm", nbNiveaux, capacite, __FILE__, __LINE__))
        return false;
    return STA(true, STA_FC_NIVEAUX_FILM, drapeau ? 1 : 0, nbNiveaux, nbNiveaux * TAILLE_NIVEAU_FILM, niveaux,
               "FC_Status_NiveauxFilm(%ld, %s, %p)", static_cast<long>(nbNiveaux), drapeau ? "true" : "false",
               niveaux);
}

bool CScannerTq4400BasNiveau::FC_Status_Nouveau(std::uint32_t* nouveau)
{
    return STA(true, STA_FC_NOUVEAU, 0, 0, 4, nouveau, "FC_Status_Nouveau()");
}

bool CScannerTq4400BasNiveau::Peripherique_Statut_Programme_EEPROM(std::uint32_t* etat)
{
    return STA(true, STA_EEPROM_PROGRAMME, 0, 0, 4, etat, "Peripherique_Statut_Programme_EEPROM()");
}

bool CScannerTq4400BasNiveau::Peripherique_Get_EEPROM_Content(void* contenu255)
{
    return STA(true, STA_EEPROM_CONTENU, 0, 0, TAILLE_EEPROM, contenu255,
               "Peripherique_Get_EEPROM_Content()");
}

bool CScannerTq4400BasNiveau::SPI_Status_VersionModule(std::uint8_t module, std::uint8_t* premier,
                                                       std::uint8_t* second)
{
    if (!premier || !second)
        return false;
    *premier = 0;
    *second = 0;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, __FILE__, __LINE__, "SPI_Status_VersionModule()");
    if (!SPI_Control_LectureReg(module, 1) || !SPI_Control_LectureReg(module, 0))
        return false;
    AttenteMs(10);
    SRegistreSpi registre;
    if (!SPI_Status_LectureReg(module, 1, &registre) || registre.bValide == 0)
        return false;
    *second = registre.bValeur;
    if (!SPI_Status_LectureReg(module, 0, &registre) || registre.bValide == 0)
        return false;
    *premier = registre.bValeur;
    return true;
}
