/*
 * Unpacks a device block into host integers and puts a full ring in chronological order. The block
 * is first copied into a zero-filled buffer of full size, so the later reads need no length
 * checks.
 */
#include "runtime/ScannerTq4400Dump.h"

#include <algorithm>

#include "runtime/Tracer.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";

std::uint32_t Mot32(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t n = 0; n < 4; ++n)
        value |= static_cast<std::uint32_t>(bytes[offset + n]) << (8 * n);
    return value;
}

} // namespace

CScannerTq4400Dump::CScannerTq4400Dump(const void* block, std::size_t size)
{
    std::vector<std::uint8_t> bytes(TAILLE_BLOC, 0);
    if (block)
        std::copy_n(static_cast<const std::uint8_t*>(block), std::min(size, TAILLE_BLOC), bytes.begin());
    const std::uint32_t position = Mot32(bytes, 0);
    const std::uint32_t count = Mot32(bytes, 4);
    // Set before the range check, so the extra word is kept even when the snapshot is rejected.
    m_nExtra = Mot32(bytes, 8);
    // Position and count come from the device: they never index outside the ring.
    if (position > TAILLE_ANNEAU || count > TAILLE_ANNEAU)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "Dump: position %u or count %u outside the ring of %zu values", position, count,
                   TAILLE_ANNEAU);
        // Count stays 0, which makes Donne_Valeur return 0 for every index.
        return;
    }
    std::vector<std::uint32_t> ring(TAILLE_ANNEAU);
    for (std::size_t i = 0; i < TAILLE_ANNEAU; ++i)
        ring[i] = Mot32(bytes, 12 + 4 * i);
    m_nCompte = count;
    // With position 3, ring[3] becomes value 0 and ring[2] becomes value 15999. A position of
    // 16000 rotates nothing.
    if (count == TAILLE_ANNEAU)
    {
        // The ring has wrapped: the oldest value is the one about to be overwritten.
        std::rotate_copy(ring.begin(), ring.begin() + position, ring.end(), m_Valeurs.begin());
        m_nPosition = 0;
    }
    else
    {
        m_Valeurs = std::move(ring);
        m_nPosition = position;
    }
}
