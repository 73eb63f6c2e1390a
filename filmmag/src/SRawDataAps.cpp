/*
 * Builds zero-filled tracks: a default one counts the full 260 bytes, while a null source gives
 * count 0 whatever number is passed.
 */
#include "filmmag/SRawDataAps.h"

#include <algorithm>
#include <cstring>

SRawDataAps::SRawDataAps() : m_NbOctets(TAILLE), m_NumeroPiste(0)
{
    std::memset(m_Octets, 0, sizeof(m_Octets));
}

SRawDataAps::SRawDataAps(const uint8_t* octets, int32_t nombre) : m_NumeroPiste(0)
{
    std::memset(m_Octets, 0, sizeof(m_Octets));
    m_NbOctets = std::clamp<int32_t>(nombre, 0, TAILLE);
    if (octets)
        std::memcpy(m_Octets, octets, static_cast<size_t>(m_NbOctets));
    else
        m_NbOctets = 0;
}
