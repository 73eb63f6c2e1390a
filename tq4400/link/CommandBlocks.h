#pragma once

#include <array>
#include <cstdint>

// Byte layouts of the scanner's command blocks. Multi-byte fields are big-endian.
namespace CommandBlocks
{

constexpr std::uint32_t ESCAPE_MONITOR = 0x1001;
constexpr std::uint32_t ESCAPE_CONTROL = 0x1002;
constexpr std::uint32_t ESCAPE_STATUS = 0x1003;
constexpr std::uint32_t ESCAPE_IDENTITE = 0x1004;

constexpr std::uint8_t BLOC_CONTROL = 0x8B;
constexpr std::uint8_t BLOC_STATUS = 0x89;
constexpr std::uint8_t BLOC_LECTURE = 0x88;

constexpr std::uint8_t LECTURE_SUITE = 0x10;      // every chunk after the first of one read
constexpr std::uint8_t LECTURE_INFRAROUGE = 0x80; // infrared data channel

using BlocMonitor = std::array<std::uint8_t, 6>;
using Bloc16 = std::array<std::uint8_t, 16>;

// Monitor block (escape 0x1001): 02 00 cmd value length 00; the length byte holds the low 8 bits.
BlocMonitor Monitor(std::uint8_t commande, std::uint8_t valeur, std::uint32_t longueur);
// Control (0x8B) or status (0x89) block: type 00 cmd param1 00 00 param2[4] length[4] 00 00.
Bloc16 Commande(std::uint8_t type, std::uint8_t commande, std::uint8_t param1, std::uint32_t param2,
                std::uint32_t longueur);
// Bulk read block: 88 00 flags, zeros, chunk length in bytes 10-13.
Bloc16 Lecture(std::uint8_t flags, std::uint32_t longueur);

void EcritBigEndian32(std::uint8_t* destination, std::uint32_t valeur);

} // namespace CommandBlocks
