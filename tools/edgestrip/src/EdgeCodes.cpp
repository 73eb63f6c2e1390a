/*
 * Turns code contents into vectors with one byte per bit, 0 or 1, in reading order. The DX and FID
 * builders start from all zeros and fill in fields with putField, so positions they don't write
 * stay 0. The frame-number barcode takes two steps: frameCodeValue looks up a nine-bit pattern,
 * and frameCodeElements frames it as 13 wide or narrow elements.
 */
#include "edgestrip/EdgeCodes.h"

#include "platform/seeded_random.h"

namespace edgestrip
{

namespace
{

// The plain codes' own sequence of a seed.
constexpr std::uint64_t BITS_STREAM = 0x42495453ull;

// Writes the low count bits of value, highest first, and drops the rest. The caller must keep
// first + count within the vector.
void putField(std::vector<uint8_t>& bits, int first, int count, uint32_t value)
{
    for (int k = 0; k < count; ++k)
        bits[size_t(first + k)] = uint8_t((value >> (count - 1 - k)) & 1u);
}

// One code per frame and half frame; frames -1 ("00") to 36.
struct FrameCodeEntry
{
    int frame;
    unsigned full;
    unsigned half;
};

constexpr FrameCodeEntry FRAME_CODES[] = {
    {-1, 0x02A, 0x08A}, {0, 0x142, 0x112},  {1, 0x052, 0x106},  {2, 0x046, 0x016},  {3, 0x148, 0x118},
    {4, 0x058, 0x160},  {5, 0x1C0, 0x130},  {6, 0x070, 0x190},  {7, 0x0D0, 0x10C},  {8, 0x04C, 0x01C},
    {9, 0x124, 0x064},  {10, 0x184, 0x0C4}, {11, 0x034, 0x094}, {12, 0x141, 0x111}, {13, 0x013, 0x007},
    {14, 0x109, 0x049}, {15, 0x019, 0x121}, {16, 0x061, 0x181}, {17, 0x0C1, 0x031}, {18, 0x091, 0x00D},
    {19, 0x025, 0x085}, {20, 0x051, 0x105}, {21, 0x01A, 0x122}, {22, 0x062, 0x182}, {23, 0x0C2, 0x032},
    {24, 0x045, 0x015}, {25, 0x026, 0x086}, {26, 0x128, 0x068}, {27, 0x188, 0x0C8}, {28, 0x038, 0x098},
    {29, 0x1A0, 0x0E0}, {30, 0x0B0, 0x02C}, {31, 0x08C, 0x0A4}, {32, 0x00B, 0x023}, {33, 0x083, 0x029},
    {34, 0x089, 0x0A1}, {35, 0x150, 0x144}, {36, 0x114, 0x054},
};

} // namespace

std::vector<uint8_t> longDxBits(int productClass, int specifier, int frame, bool half)
{
    std::vector<uint8_t> bits(23, 0);
    putField(bits, 1, 7, uint32_t(productClass));
    putField(bits, 9, 4, uint32_t(specifier));
    // Six bits of two's complement: frame -2 becomes 62, or 111110, and frames 64 apart look the
    // same.
    putField(bits, 13, 6, uint32_t(frame) & 0x3Fu);
    bits[19] = half ? 1 : 0;
    return bits;
}

std::vector<uint8_t> shortDxBits(int productClass, int specifier)
{
    std::vector<uint8_t> bits(15, 0);
    putField(bits, 1, 7, uint32_t(productClass));
    putField(bits, 9, 4, uint32_t(specifier));
    return bits;
}

std::vector<uint8_t> apsFidBits(uint32_t filmId, int frameCountCode)
{
    std::vector<uint8_t> bits(39, 0);
    putField(bits, 1, 30, filmId);
    putField(bits, 31, 3, uint32_t(frameCountCode));
    return bits;
}

std::vector<uint8_t> plainBits(int bitCount, uint32_t seed)
{
    platform::SeededRandom random(seed, BITS_STREAM);
    std::vector<uint8_t> bits(size_t(bitCount > 0 ? bitCount : 0));
    for (uint8_t& bit : bits)
        bit = uint8_t(random.next() & 1u);
    return bits;
}

// Leaves value untouched when the frame is not in the table.
bool frameCodeValue(int frame, bool half, unsigned& value)
{
    for (const FrameCodeEntry& entry : FRAME_CODES)
    {
        if (entry.frame == frame)
        {
            value = half ? entry.half : entry.full;
            return true;
        }
    }
    return false;
}

std::array<uint8_t, 13> frameCodeElements(unsigned value)
{
    std::array<uint8_t, 13> elements{};
    elements[0] = 1;
    // The nine bits go to elements 2 to 10, highest first, between fixed elements: 0x02A is
    // 000101010, which makes elements 5, 7 and 9 wide.
    for (int k = 0; k < 9; ++k)
        elements[size_t(2 + k)] = uint8_t((value >> (8 - k)) & 1u);
    return elements;
}

} // namespace edgestrip
