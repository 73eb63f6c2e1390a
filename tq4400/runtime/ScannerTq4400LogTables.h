#pragma once

#include <cstddef>
#include <cstdint>

// Layout and naming tables of the scanner's firmware log.
namespace scanner_log
{

constexpr std::size_t TAILLE_BLOC = 64012;
constexpr std::size_t DEBUT_ENTREES = 12;
constexpr std::size_t TAILLE_ENTREE = 64;
constexpr int NOMBRE_ENTREES = 1000;
constexpr std::size_t TAILLE_MESSAGE = 40;
constexpr int LARGEUR_NOM_MODULE = 13;

// Entry types; 0 marks an empty slot.
enum eTypeEntree : int
{
    TYPE_VIDE = 0,
    TYPE_CONFIG = 1,
    TYPE_INFO = 2,
    TYPE_DEBUG = 4,
    TYPE_WARNING = 8,
    TYPE_ERREUR = 16,
    TYPE_ABORT = 32,
    TYPE_MARQUE = 64,
};

// Category bits of an entry's mask (0 means any category).
enum eCategorie : std::uint32_t
{
    CAT_ERR = 1u << 0,
    CAT_SPI = 1u << 1,
    CAT_APS = 1u << 2,
    CAT_SCSI = 1u << 3,
    CAT_MTDC = 1u << 4,
    CAT_SCAN = 1u << 5,
    CAT_LAMP = 1u << 6,
    CAT_FLT = 1u << 7,
    CAT_MODE = 1u << 8,
    CAT_WAKE = 1u << 9,
    CAT_LOG = 1u << 10,
    CAT_CONF = 1u << 11,
    CAT_CCD = 1u << 12,
    CAT_FC = 1u << 13,
    CAT_INIT = 1u << 14,
    CAT_TEST = 1u << 15,
    CAT_PRNU = 1u << 16,
    CAT_IT = 1u << 17,
    CAT_DMA = 1u << 18,
    CAT_DIAP = 1u << 19,
    CAT_CDR = 1u << 20,
    CAT_FLSH = 1u << 21,
    CAT_TOUTES = (1u << 22) - 1,
};

struct ModuleFirmware
{
    const char* nom;
    const char* source;
    bool commun;
};

// Module of numbers 1..31, or null for any other number.
const ModuleFirmware* Module(int number);

// Display tag of a known type, or null for another type.
const char* TagType(int type);

// Trace level of a type (Config .. Abort), -1 for an empty slot.
int NiveauType(int type);

// The firmware source tree the modules' files come from.
constexpr const char* RACINE_SOURCES = "../../Embedded/";
constexpr const char* PROJET_FIRMWARE = "Tq4400/";
constexpr const char* DOSSIER_PROJET = "projet/";
constexpr const char* GROUPE_COMMUN = "Commun/";
constexpr const char* GROUPE_SCANNER = "Scanner/";
constexpr const char* DOSSIER_SOURCES = "src/";

} // namespace scanner_log
