// Lamp, filter, film carrier, SPI register and peripheral module commands.
#include "link/Attente.h"
#include "link/ScannerTq4400BasNiveau.h"
#include "runtime/Tracer.h"

#include <cstring>

namespace
{

// Passed to EcritTrace by SPI_Status_VersionModule, which writes its own trace line.
constexpr const char* ORIGINE = "ScanScsi";
// Given together with the command in braces by the three lamp control methods, so that their
// traces carry this origin. Other calls name the command alone.
constexpr const char* ORIGINE_LAMPE = "ScanLampe";

// Lamp order (12 bytes): voltage in mV, infrared flag, three bytes without value, third argument.
struct SOrdreLampe
{
    // The fields follow the order of the bytes sent: the structure is handed over as raw memory.
    std::uint32_t dwMillivolt;
    std::uint8_t bIR;
    // Fills bytes 5 to 7 explicitly, so that dwTroisieme starts at byte 8 and the gap is sent as
    // zeros rather than as undefined padding.
    std::uint8_t reserve[3];
    std::uint32_t dwTroisieme;
};
// Stops the build if a field or packing change alters the size. It does not notice two fields
// changing places.
static_assert(sizeof(SOrdreLampe) == 12, "lamp order is 12 bytes");

} // namespace

bool CScannerTq4400BasNiveau::Peripherique_Control_Signature(std::uint8_t peripherique)
{
    return Commande(eCommande::Peripherique_Control_Signature, peripherique, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::SPI_Control_EcritureReg(std::uint8_t module, std::uint32_t registre,
                                                      std::uint32_t valeur)
{
    // Packs both bytes into one parameter: the register in bits 0 to 7, the value in bits 8 to 15.
    // Register 0x12 with value 0x34 gives 0x3412. Higher bits are cut off, so a value of 0x134 is
    // sent as 0x34, while the trace still shows 0x134.
    const std::uint32_t param2 = (valeur & 0xFF) << 8 | (registre & 0xFF);
    return Commande(eCommande::SPI_Control_EcritureReg, module, param2, nullptr,
                    "SPI_Control_EcritureReg(module=%X, reg=%X, val=%X)", module,
                    static_cast<unsigned>(registre), static_cast<unsigned>(valeur));
}

// Only asks for the register and returns no value. The content is fetched afterwards with
// SPI_Status_LectureReg for the same module and register, as SPI_Status_VersionModule does.
bool CScannerTq4400BasNiveau::SPI_Control_LectureReg(std::uint8_t module, std::uint32_t registre)
{
    return Commande(eCommande::SPI_Control_LectureReg, module, registre & 0xFF, nullptr,
                    "SPI_Control_LectureReg(module=%X, reg=%X)", module, static_cast<unsigned>(registre));
}

bool CScannerTq4400BasNiveau::FL_Control_Position(std::uint8_t position)
{
    return Commande(eCommande::FL_Control_Position, position, 0, nullptr, "FL_Control_Position(%d)",
                    position);
}

// The products are 32-bit, so an argument may be at most 4294967 seconds; a larger one wraps
// round. As an example, 30 is sent as 30000.
bool CScannerTq4400BasNiveau::FL_Control_Lampe_Config(std::uint32_t secondesSteady, std::uint32_t secondesOff,
                                                      std::uint32_t secondes3, std::uint32_t secondes4)
{
    // Arguments in seconds, the scanner counts in milliseconds.
    const std::uint32_t config[4] = {secondesSteady * 1000, secondesOff * 1000, secondes3 * 1000,
                                     secondes4 * 1000};
    // All four times are in the payload, but the trace shows only the first two, in the caller's
    // seconds and not in milliseconds.
    return Commande({eCommande::FL_Control_Lampe_Config, ORIGINE_LAMPE}, 0, 0, config,
                    "FL_Control_Lampe_Config(%ld,%ld)", static_cast<long>(secondesSteady),
                    static_cast<long>(secondesOff));
}

bool CScannerTq4400BasNiveau::FL_Control_Lampe_Reset()
{
    return Commande({eCommande::FL_Control_Lampe_Reset, ORIGINE_LAMPE}, 0, 0, nullptr,
                    "FL_Control_Lampe_Reset()");
}

bool CScannerTq4400BasNiveau::FL_Control_Lampe(std::uint32_t millivolt, bool infrarouge,
                                               std::uint32_t troisieme)
{
    // The initialiser follows the field order. A call with 3300, true and 5 gives dwMillivolt
    // 3300, bIR 1, three zero bytes and dwTroisieme 5.
    SOrdreLampe ordre{millivolt, static_cast<std::uint8_t>(infrarouge ? 1 : 0), {0, 0, 0}, troisieme};
    return Commande({eCommande::FL_Control_Lampe, ORIGINE_LAMPE}, 0, 0, &ordre,
                    "FL_Control_Lampe(%ld,%d,%ld)", static_cast<long>(millivolt), infrarouge ? 1 : 0,
                    static_cast<long>(troisieme));
}

bool CScannerTq4400BasNiveau::FC_Control_Reset(std::uint8_t valeur)
{
    return Commande(eCommande::FC_Control_Reset, valeur, 0, nullptr, "FC_Control_Reset()");
}

// Despite its name, donnees is const here: it is the payload that goes out.
// Peripherique_Status_LectureData is the one that takes a writable buffer of the given length.
bool CScannerTq4400BasNiveau::Peripherique_Control_LectureData(const void* donnees, std::uint32_t longueur)
{
    return CommandeComptee(eCommande::Peripherique_Control_LectureData, 0, 0, longueur, donnees,
                           "Peripherique_Control_LectureData()");
}

bool CScannerTq4400BasNiveau::FC_Control_NiveauxFilm(std::uint32_t valeur)
{
    return Commande(eCommande::FC_Control_NiveauxFilm, 0, valeur, nullptr, "FC_Control_NiveauxFilm(%ld)",
                    static_cast<long>(valeur));
}

// The flag becomes 1 or 0 in the first parameter, and no trace text is supplied.
bool CScannerTq4400BasNiveau::FC_Control_DetecteCartouche(bool detecte)
{
    return Commande(eCommande::FC_Control_DetecteCartouche, detecte ? 1 : 0, 0, nullptr, nullptr);
}

bool CScannerTq4400BasNiveau::FC_Control_Ejecte()
{
    return Commande(eCommande::FC_Control_Ejecte, 0, 0, nullptr, "FC_Control_Ejecte()");
}

bool CScannerTq4400BasNiveau::FC_Control_PourcentNiveauFilm(std::uint32_t pourcent)
{
    return Commande(eCommande::FC_Control_PourcentNiveauFilm, 0, pourcent, nullptr,
                    "FC_Control_PourcentNiveauFilm(%ld)", static_cast<long>(pourcent));
}

// In a parameter list, the [3] is only a pointer type and the compiler does not check it. The
// caller has to provide the three bytes.
bool CScannerTq4400BasNiveau::Peripherique_Statut_Signature_Byte(std::uint8_t signature[3])
{
    return Commande(eCommande::Peripherique_Statut_Signature_Byte, 0, 0, signature,
                    "Peripherique_Statut_Signature_Byte()");
}

// Masks the register exactly as SPI_Control_LectureReg does, so both address the same one. A true
// return is not enough to use the value: the caller must also see that bValide is not zero.
bool CScannerTq4400BasNiveau::SPI_Status_LectureReg(std::uint8_t module, std::uint32_t registre,
                                                    SRegistreSpi* resultat)
{
    return Commande(eCommande::SPI_Status_LectureReg, module, registre & 0xFF, resultat,
                    "SPI_Status_LectureReg(module=%X, reg=%X, &Regli )", module,
                    static_cast<unsigned>(registre));
}

bool CScannerTq4400BasNiveau::FL_Status_Position(std::uint32_t* position)
{
    return Commande(eCommande::FL_Status_Position, 0, 0, position, "FL_Status_Position()");
}

bool CScannerTq4400BasNiveau::FL_Status_Lampe(void* status56)
{
    return Commande(eCommande::FL_Status_Lampe, 0, 0, status56, nullptr);
}

bool CScannerTq4400BasNiveau::FC_Status_FilmPresent(std::uint32_t* present)
{
    return Commande(eCommande::FC_Status_FilmPresent, 0, 0, present, "FC_Status_FilmPresent()");
}

bool CScannerTq4400BasNiveau::FC_Status_Version(std::uint32_t* version)
{
    return Commande(eCommande::FC_Status_Version, 0, 0, version, "FC_Status_Version()");
}

bool CScannerTq4400BasNiveau::FC_Status_Type(std::int32_t* type)
{
    return Commande(eCommande::FC_Status_Type, 0, 0, type, "FC_Status_Type()");
}

bool CScannerTq4400BasNiveau::FC_FilmAPSEnCartouche(std::uint32_t* enCartouche)
{
    return Commande(eCommande::FC_FilmAPSEnCartouche, 0, 0, enCartouche, "FC_FilmAPSEnCartouche()");
}

bool CScannerTq4400BasNiveau::FC_Status_ConfigDone(std::uint32_t* fait)
{
    return Commande(eCommande::FC_Status_ConfigDone, 0, 0, fait, "FC_Status_ConfigDone()");
}

bool CScannerTq4400BasNiveau::Peripherique_Status_LectureData(void* donnees, std::uint32_t longueur)
{
    return CommandeComptee(eCommande::Peripherique_Status_LectureData, 0, 0, longueur, donnees,
                           "Peripherique_Control_LectureData()");
}

bool CScannerTq4400BasNiveau::FC_Status_VerifDone(std::uint32_t* fait)
{
    return Commande(eCommande::FC_Status_VerifDone, 0, 0, fait, "FC_Status_VerifDone()");
}

bool CScannerTq4400BasNiveau::FC_Status_NbBytesToProgram(std::uint32_t* reste)
{
    return Commande(eCommande::FC_Status_NbBytesToProgram, 0, 0, reste, "FC_Status_NbBytesToProgram()");
}

bool CScannerTq4400BasNiveau::FC_Status_NiveauxFilm(std::uint32_t nbNiveaux, bool drapeau, void* niveaux,
                                                    std::uint32_t capacite)
{
    // Unlike the range reads of the encoder commands, this check also runs for a count of 0.
    // nbNiveaux is then used twice, as the command parameter and as the count, while drapeau
    // becomes the first parameter.
    if (!VerifieCapacite("FC_Status_NiveauxFilm", nbNiveaux, capacite))
        return false;
    return CommandeComptee(eCommande::FC_Status_NiveauxFilm, drapeau ? 1 : 0, nbNiveaux, nbNiveaux, niveaux,
                           "FC_Status_NiveauxFilm(%ld, %s, %p)", static_cast<long>(nbNiveaux),
                           drapeau ? "true" : "false", niveaux);
}

bool CScannerTq4400BasNiveau::FC_Status_Nouveau(std::uint32_t* nouveau)
{
    return Commande(eCommande::FC_Status_Nouveau, 0, 0, nouveau, "FC_Status_Nouveau()");
}

bool CScannerTq4400BasNiveau::Peripherique_Statut_Programme_EEPROM(std::uint32_t* etat)
{
    return Commande(eCommande::Peripherique_Statut_Programme_EEPROM, 0, 0, etat,
                    "Peripherique_Statut_Programme_EEPROM()");
}

bool CScannerTq4400BasNiveau::Peripherique_Get_EEPROM_Content(void* contenu255)
{
    return Commande(eCommande::Peripherique_Get_EEPROM_Content, 0, 0, contenu255,
                    "Peripherique_Get_EEPROM_Content()");
}

// Reads two registers of one module: register 1 ends up in second and register 0 in premier. Both
// outputs are cleared first, so an early failure leaves 0 in each. If register 1 is read and
// register 0 then fails, second already holds its value while premier is still 0, so the outputs
// count only when the method returns true.
bool CScannerTq4400BasNiveau::SPI_Status_VersionModule(std::uint8_t module, std::uint8_t* premier,
                                                       std::uint8_t* second)
{
    if (!premier || !second)
        return false;
    *premier = 0;
    *second = 0;
    ERR_Status_ErreurScanner();
    EcritTrace(ORIGINE, "SPI_Status_VersionModule()");
    // Both registers are requested before anything is read back. If the request for register 1
    // fails, the one for register 0 is not sent.
    if (!SPI_Control_LectureReg(module, 1) || !SPI_Control_LectureReg(module, 0))
        return false;
    // One pause serves both registers because it stands after both requests and before both reads.
    // Moving it up between the requests would leave register 0 without a delay.
    AttenteMs(10);
    SRegistreSpi registre;
    // Two conditions must hold: the command succeeded and the scanner marked the value as valid.
    // The order matters, since bValide is looked at only after a successful read.
    if (!SPI_Status_LectureReg(module, 1, &registre) || registre.bValide == 0)
        return false;
    *second = registre.bValeur;
    // The same structure is filled again. The value of register 1 has already been copied out, and
    // a failed command returns before the old bValide could be mistaken for a new one.
    if (!SPI_Status_LectureReg(module, 0, &registre) || registre.bValide == 0)
        return false;
    *premier = registre.bValeur;
    return true;
}
