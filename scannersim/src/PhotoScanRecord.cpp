/*
 * Unpacks a scan record from raw bytes and derives line geometry from its resolution code.
 */
#include "PhotoScanRecord.h"

#include "Bytes.h"

namespace scannersim
{

// The input must hold kSize bytes: the last word read is 26 + 6 = 32, ending at byte 132.
PhotoScanRecord PhotoScanRecord::Decode(const std::uint8_t* bytes)
{
    PhotoScanRecord r;
    auto word = [bytes](int i) { return GetLe32(bytes + 4 * i); };
    r.number = word(0);
    r.index = word(1);
    r.resolution = word(2);
    r.strip = word(3);
    r.rgb = {std::int32_t(word(4)), std::int32_t(word(5)), word(6)};
    r.ir = {std::int32_t(word(7)), std::int32_t(word(8)), word(9)};
    for (int i = 0; i < 6; ++i)
        r.gains[i] = word(10 + i);
    for (int i = 0; i < 10; ++i)
        r.timings[i] = word(16 + i);
    for (int i = 0; i < 7; ++i)
        r.consignes[i] = std::int32_t(word(26 + i));
    return r;
}

int StepsPerLine(std::uint32_t resolution)
{
    switch (resolution)
    {
    case 2:
        return 2;
    case 4:
    case 8:
        return 8;
    default:
        return 1;
    }
}

int PixelsPerBin(std::uint32_t resolution)
{
    return StepsPerLine(resolution);
}

std::uint32_t PixelsPerLine(const std::array<std::uint32_t, 10>& timings, std::uint32_t resolution)
{
    // Signed and widened, so reversed limits give 0 instead of wrapping. Limits 100 and 5105 at
    // code 8 give 5005 / 8 = 625, the remainder dropped.
    const std::int64_t width = std::int64_t(timings[3]) - std::int64_t(timings[2]);
    if (width <= 0)
        return 0;
    return std::uint32_t(width / PixelsPerBin(resolution));
}

} // namespace scannersim
