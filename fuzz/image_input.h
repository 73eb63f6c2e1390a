#pragma once

#include "fuzz_input.h"

#include "algframe/ALGImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

// The descriptor fields a fuzz input gives for an image handed to an algorithm
// library, in input order. Seeds write this record as it is.
#pragma pack(push, 1)
struct ImageHeader
{
    std::uint8_t flags = ALG_HAS_BASIC;
    std::uint8_t format = 0; // index into the formats below
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t bytesPerRow = 0;
    std::uint32_t byteSize = 0;
    std::uint32_t planeSize = 0;
    std::uint8_t channels = 0;
    // 1: the input gives one grey byte per packed pixel, so a seed strip stays small.
    std::uint8_t greyPixels = 0;
};
#pragma pack(pop)

// An image as an honest caller hands it over: pixels of the size its
// descriptor states (the size the format implies when it states none), taken
// from the rest of the input. Small, so every input runs fast.
class FuzzImage
{
  public:
    static constexpr std::uint32_t kMaxWidth = 200;
    static constexpr std::uint32_t kMaxHeight = 1024;

    explicit FuzzImage(const ImageHeader& header)
    {
        static constexpr std::uint32_t kFormats[] = {ALG_FORMAT_PACKED30, ALG_FORMAT_PLANAR16,
                                                     ALG_FORMAT_PLANE8, ALG_FORMAT_BITMAP8, 0x12345678u};
        m_image.dwFlags = header.flags;
        m_image.dwFormat = kFormats[header.format % std::size(kFormats)];
        m_image.nWidth = header.width % (kMaxWidth + 1);
        m_image.nHeight = header.height % (kMaxHeight + 1);
        m_image.nBytesPerRow = header.bytesPerRow % (4 * kMaxWidth + 1);
        m_image.nChannels = header.channels % 5;
        const std::uint64_t required = alg::requiredByteSize(m_image);
        const std::uint64_t limit = 2 * std::max<std::uint64_t>(required, 4 * kMaxWidth * kMaxHeight) + 16;
        m_image.nByteSize = static_cast<std::uint32_t>(header.byteSize % limit);
        m_image.nPlaneSize = static_cast<std::uint32_t>(header.planeSize % limit);
        const bool statesSize = m_image.dwFlags & ALG_HAS_BYTE_SIZE;
        m_pixels.resize(statesSize ? m_image.nByteSize : std::min(required, limit));
        m_image.pPixels = m_pixels.empty() ? nullptr : m_pixels.data();
        m_grey = (header.greyPixels & 1) && m_image.dwFormat == ALG_FORMAT_PACKED30;
    }

    ALGImage* image() { return &m_image; }

    // Pixel bytes (or grey levels), repeated as far as the image needs them.
    void fill(const std::vector<std::uint8_t>& bytes)
    {
        if (bytes.empty())
            return;
        if (!m_grey)
        {
            for (std::size_t i = 0; i < m_pixels.size(); ++i)
                m_pixels[i] = bytes[i % bytes.size()];
            return;
        }
        for (std::size_t i = 0; i + 4 <= m_pixels.size(); i += 4)
        {
            const std::uint32_t level = bytes[(i / 4) % bytes.size()] * 4u;
            const std::uint32_t word = alg::packWord(level, level, level);
            std::memcpy(&m_pixels[i], &word, sizeof word);
        }
    }

  private:
    ALGImage m_image{};
    std::vector<std::uint8_t> m_pixels;
    bool m_grey = false;
};
