/*
 * Picks one palette index out of a packed row byte, or replaces it while leaving its neighbours'
 * bits unchanged; x is not checked against the row's length.
 */
#pragma once

// Palette indexes of 1- and 4-bit rows, most significant bits first.
namespace pixel_index
{

inline int lire(const unsigned char* row, int x, int bits)
{
    if (bits == 1)
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
}

inline void ecrire(unsigned char* row, int x, int bits, int value)
{
    if (bits == 1)
    {
        // For x = 10 the byte is row[1] and the mask 1 << 5, or 0x20.
        const int masque = 1 << (7 - (x & 7));
        row[x >> 3] = static_cast<unsigned char>((row[x >> 3] & ~masque) | ((value & 1) ? masque : 0));
        return;
    }
    const int decalage = (x & 1) ? 0 : 4;
    row[x >> 1] =
        static_cast<unsigned char>((row[x >> 1] & ~(0x0F << decalage)) | ((value & 0x0F) << decalage));
}

} // namespace pixel_index
