/*
 * Builds the scanner's command blocks and returns them by value; the 16-byte ones start zeroed, so
 * unused bytes go out as 0.
 */
#include "link/CommandBlocks.h"

namespace CommandBlocks
{

// Shifts make the result independent of the host's byte order: 0x12345678 is written as 12 34 56
// 78. The destination needs four bytes.
void EcritBigEndian32(std::uint8_t* destination, std::uint32_t valeur)
{
    destination[0] = static_cast<std::uint8_t>(valeur >> 24);
    destination[1] = static_cast<std::uint8_t>(valeur >> 16);
    destination[2] = static_cast<std::uint8_t>(valeur >> 8);
    destination[3] = static_cast<std::uint8_t>(valeur);
}

BlocMonitor Monitor(std::uint8_t commande, std::uint8_t valeur, std::uint32_t longueur)
{
    // A length of 300 (0x12C) leaves only 0x2C in the block.
    return {0x02, 0x00, commande, valeur, static_cast<std::uint8_t>(longueur & 0xFF), 0x00};
}

Bloc16 Commande(std::uint8_t type, std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                std::uint32_t longueur)
{
    Bloc16 bloc{};
    bloc[0] = type;
    bloc[2] = commande;
    bloc[3] = param1;
    EcritBigEndian32(&bloc[6], param2);
    EcritBigEndian32(&bloc[10], longueur);
    return bloc;
}

Bloc16 Lecture(std::uint8_t flags, std::uint32_t longueur)
{
    Bloc16 bloc{};
    bloc[0] = BLOC_LECTURE;
    bloc[2] = flags;
    EcritBigEndian32(&bloc[10], longueur);
    return bloc;
}

} // namespace CommandBlocks
