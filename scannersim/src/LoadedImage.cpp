/*
 * Reduces a loaded image to a checksum or a flat byte run, in the container's order; addresses
 * enter neither, so gaps between them vanish.
 */
#include <scannersim/SimState.h>

namespace scannersim
{

std::uint32_t LoadedImage::Crc() const
{
    // Reflected CRC-32; an empty image gives 0.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const auto& [address, byte] : bytes)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<std::uint8_t> LoadedImage::Flat() const
{
    std::vector<std::uint8_t> flat;
    flat.reserve(bytes.size());
    for (const auto& [address, byte] : bytes)
        flat.push_back(byte);
    return flat;
}

} // namespace scannersim
