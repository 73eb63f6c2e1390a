#pragma once
// Image descriptor through which the driver hands images to the algorithm
// libraries (filmcode, fseg, spk, xspk) and to the analysis callbacks.
// The caller fills it, zeroes what it does not set and owns the pixels.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    // Presence bits of dwFlags. 0x20 announces nPlaneSize and 0x40 nByteSize,
    // the reverse of their order in the record.
    enum
    {
        ALG_HAS_FORMAT = 0x01,
        ALG_HAS_WIDTH = 0x02,
        ALG_HAS_HEIGHT = 0x04,
        ALG_HAS_PIXELS = 0x08,
        ALG_HAS_BYTES_PER_ROW = 0x10,
        ALG_HAS_PLANE_SIZE = 0x20,
        ALG_HAS_BYTE_SIZE = 0x40,
        ALG_HAS_CHANNELS = 0x80,
        // Every reader needs at least these.
        ALG_HAS_BASIC = 0x0F
    };

// Pixel format codes (dwFormat).
// One 32-bit word per pixel: red bits 22-31, green 12-21, blue 0-11 (10-bit value).
#define ALG_FORMAT_PACKED30 0x08010AACu
// Three planes of 16-bit samples, red, green, blue, each nPlaneSize bytes.
#define ALG_FORMAT_PLANAR16 0x88010010u
// One plane of 8-bit samples (infrared), rows nBytesPerRow apart.
#define ALG_FORMAT_PLANE8 0x88010008u
// nChannels 8-bit samples side by side per pixel (bitmap bits), rows nBytesPerRow apart.
#define ALG_FORMAT_BITMAP8 0x08010008u

    typedef struct ALGImage
    {
        uint32_t dwFlags;
        uint32_t dwFormat;
        uint32_t nWidth;
        uint32_t nHeight;
        void* pPixels;
        uint32_t nBytesPerRow;
        uint32_t nByteSize;
        uint32_t nPlaneSize;
        uint32_t nChannels;
        uint8_t reserved[32];
    } ALGImage;

#ifdef __cplusplus
}

namespace alg
{

inline uint32_t packedRed(uint32_t word)
{
    return word >> 22;
}
inline uint32_t packedGreen(uint32_t word)
{
    return (word >> 12) & 0x3FF;
}
// The blue field is 12 bits wide but holds a 10-bit value.
inline uint32_t packedBlue(uint32_t word)
{
    const uint32_t b = word & 0xFFF;
    return b > 1023 ? 1023 : b;
}
inline uint32_t packWord(uint32_t red, uint32_t green, uint32_t blue)
{
    return ((red & 0x3FF) << 22) | ((green & 0x3FF) << 12) | (blue & 0xFFF);
}

// Bytes that width, height and format of a descriptor imply at least;
// 0 when the format is unknown or a field it needs is absent.
inline uint64_t requiredByteSize(const ALGImage& image)
{
    if ((image.dwFlags & ALG_HAS_BASIC) != ALG_HAS_BASIC)
        return 0;
    const uint64_t width = image.nWidth;
    const uint64_t height = image.nHeight;
    const bool hasRowSize = image.dwFlags & ALG_HAS_BYTES_PER_ROW;
    const uint64_t channels = (image.dwFlags & ALG_HAS_CHANNELS) ? image.nChannels : 1;
    switch (image.dwFormat)
    {
    case ALG_FORMAT_PACKED30:
        return width * height * 4;
    case ALG_FORMAT_PLANAR16:
        return width * height * 6;
    case ALG_FORMAT_PLANE8:
        return (hasRowSize ? uint64_t(image.nBytesPerRow) : width) * height;
    case ALG_FORMAT_BITMAP8:
        return (hasRowSize ? uint64_t(image.nBytesPerRow) : width * channels) * height;
    default:
        return 0;
    }
}

} // namespace alg
#endif
