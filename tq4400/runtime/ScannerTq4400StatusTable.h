#pragma once

#include <cstddef>

// The rows of the status record dump, in display order.
namespace scanner_status
{

constexpr std::size_t TAILLE_RECORD = 1232;
constexpr int LARGEUR_CHAMP = 10;

enum class eRendu
{
    Decimal,     // "% *d": the value as a signed 32-bit number
    DecimalLong, // "% *ld": the same, as a long
    Hexa,        // "0x%0*lX": the value as an unsigned number
    FcStatus,    // "% *d ... (0x%x)": the byte again in hexadecimal
    Led,         // "% *d ... ( %s )" with the light colour text
    Mode,        // "% *d ... ( %s )" with the mode text
    Warning,     // "% *d ... (%s)" with the GS warning text
    Erreur,      // "% *d ... (%s)" with the GS error text
    Action,      // "% *d ... (%s)" with the GS action text
};

struct LigneStatus
{
    std::size_t offset;
    std::size_t taille;
    const char* format;
    eRendu rendu;
};

extern const LigneStatus LIGNES_STATUS[];
extern const std::size_t NOMBRE_LIGNES_STATUS;

} // namespace scanner_status
