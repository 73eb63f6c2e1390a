#pragma once

#include <cstdint>
#include <string>

// What a drive's medium tells about itself.
struct SInfosSupport
{
    std::string m_NomVolume;
    std::uint32_t m_LongueurMaxComposant = 0;
    // The statvfs mount flags (ST_RDONLY, ST_NOSUID...).
    std::uint32_t m_FlagsSystemeFichiers = 0;
    std::string m_NomSystemeFichiers;
    std::uint32_t m_NumeroSerie = 0;
};
