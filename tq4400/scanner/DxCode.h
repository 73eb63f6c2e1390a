#pragma once

#include <cstdint>

// The driver's edge barcode record of a film and of each of its photos. Every field is meaningful
// only when its presence flag is set in dwFlags. Its layout crosses to the host (inside the film
// record after a leading word, and reshaped per document).
struct DxCode
{
    static constexpr std::uint32_t FLAG_FRAME_NUMBER = 0x1;
    static constexpr std::uint32_t FLAG_SEMI_FRAME = 0x2;
    static constexpr std::uint32_t FLAG_PRODUCT_CLASS = 0x4;
    static constexpr std::uint32_t FLAG_FILM_SPECIFIER = 0x8;
    static constexpr std::uint32_t FLAG_APS_FILM_ID = 0x10;
    static constexpr std::uint32_t FLAG_APS_FRAME_COUNT = 0x20;
    static constexpr std::uint32_t FLAG_BEGIN_LEFT = 0x40;
    static constexpr std::uint32_t FLAG_BEGIN_TOP = 0x80;
    static constexpr std::uint32_t FLAG_DX_POSITION = 0x100;
    static constexpr std::uint32_t FLAG_FID_POSITION = 0x200;

    struct Position
    {
        std::int32_t nBegin = 0;
        std::int32_t nEnd = 0;
    };

    std::uint32_t dwFlags = 0;
    std::uint8_t bBeginLeft = 0;
    std::uint8_t bBeginTop = 0;
    std::int32_t nFrameNumber = 0;
    std::uint8_t bSemiFrame = 0;
    std::int32_t nFrameConfidence = 0;       // 0 to 100
    std::int32_t nSecondFrameNumber = 0;     // 255: none
    std::int32_t nSecondFrameConfidence = 0; // 0 to 100
    Position DxPosition;
    Position FidPosition;
    std::int32_t nProductClass = 0;
    std::int32_t nFilmSpecifier = 0;
    std::int32_t nApsFilmID[3] = {0, 0, 0};
    std::int32_t nApsFrameCount = 0;
};
static_assert(sizeof(DxCode) == 68, "DxCode is the 68-byte edge barcode record");
