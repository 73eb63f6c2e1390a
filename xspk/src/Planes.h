#pragma once
// Views of the caller's images and xspk's own masks. The colour image is three
// planes of 16-bit samples (red, green, blue); the infrared plane and every mask
// keep the infrared layout: one byte a pixel, rows bytes-per-row apart and
// stored bottom-up, so image row y is memory row height - 1 - y.

#include "Workspace.h"

#include "algframe/ALGImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace xspk
{

struct Colour
{
    int red;
    int green;
    int blue;
};

// Grey of a pixel everywhere in the inpainting.
inline int greyOf(int red, int green, int blue)
{
    return (3 * red + 6 * green + blue) / 10;
}
inline int greyOf(const Colour& c)
{
    return greyOf(c.red, c.green, c.blue);
}

class ColourPlanes
{
  public:
    explicit ColourPlanes(const ALGImage& image)
        : m_data(static_cast<uint16_t*>(image.pPixels)), m_width(int(image.nWidth)),
          m_height(int(image.nHeight)), m_planeSize(size_t(image.nWidth) * image.nHeight)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    uint16_t* plane(int p) const { return m_data + size_t(p) * m_planeSize; }
    size_t index(int x, int y) const { return size_t(y) * size_t(m_width) + size_t(x); }
    uint16_t red(int x, int y) const { return m_data[index(x, y)]; }
    Colour colour(size_t i) const
    {
        return {m_data[i], m_data[m_planeSize + i], m_data[2 * m_planeSize + i]};
    }
    Colour colour(int x, int y) const { return colour(index(x, y)); }
    void setColour(size_t i, const Colour& c) const
    {
        m_data[i] = uint16_t(c.red);
        m_data[m_planeSize + i] = uint16_t(c.green);
        m_data[2 * m_planeSize + i] = uint16_t(c.blue);
    }
    int grey(size_t i) const { return greyOf(colour(i)); }
    int grey(int x, int y) const { return grey(index(x, y)); }

  private:
    uint16_t* m_data;
    int m_width;
    int m_height;
    size_t m_planeSize;
};

// One byte a pixel in the infrared layout.
class BytePlane
{
  public:
    BytePlane(uint8_t* data, int width, int height, int bytesPerRow)
        : m_data(data), m_width(width), m_height(height), m_bytesPerRow(bytesPerRow)
    {
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerRow() const { return m_bytesPerRow; }
    size_t byteSize() const { return size_t(m_bytesPerRow) * size_t(m_height); }
    uint8_t* data() const { return m_data; }
    uint8_t& at(int x, int y) const
    {
        return m_data[size_t(m_height - 1 - y) * size_t(m_bytesPerRow) + size_t(x)];
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

  protected:
    void rebind(uint8_t* data) { m_data = data; }

  private:
    uint8_t* m_data;
    int m_width;
    int m_height;
    int m_bytesPerRow;
};

inline BytePlane infraredPlane(const ALGImage& image)
{
    return BytePlane(static_cast<uint8_t*>(image.pPixels), int(image.nWidth), int(image.nHeight),
                     int(image.nBytesPerRow));
}

// Mask values.
constexpr uint8_t kUnmarked = 255;

// The first column of [x, end) of a mask row that is not unmarked, or end; unmarked runs are
// skipped eight bytes at a time.
inline int nextMarked(const uint8_t* row, int x, int end)
{
    for (; x + 8 <= end; x += 8)
    {
        uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        if (word != ~uint64_t{0})
            break;
    }
    for (; x < end; ++x)
        if (row[x] != kUnmarked)
            return x;
    return end;
}
constexpr uint8_t kPrefilled = 253;

// A mask in the infrared layout, every byte (padding too) unmarked at first: in a buffer of its own,
// or in one kept from photo to photo.
class MaskPlane : public BytePlane
{
  public:
    MaskPlane(int width, int height, int bytesPerRow)
        : BytePlane(nullptr, width, height, bytesPerRow), m_own(byteSize(), kUnmarked)
    {
        rebind(m_own.data());
    }
    MaskPlane(int width, int height, int bytesPerRow, spk::ReusedBytes& storage)
        : BytePlane(nullptr, width, height, bytesPerRow)
    {
        rebind(storage.take(byteSize()));
        clear();
    }
    MaskPlane(const MaskPlane&) = delete;
    MaskPlane& operator=(const MaskPlane&) = delete;

    void clear() { std::fill(data(), data() + byteSize(), kUnmarked); }
    void copyFrom(const MaskPlane& other) { std::copy(other.data(), other.data() + byteSize(), data()); }

    // The infrared descriptor with flag 0x40 and this buffer.
    ALGImage descriptor(const ALGImage& infrared)
    {
        ALGImage image = infrared;
        image.dwFlags |= ALG_HAS_BYTE_SIZE;
        image.pPixels = data();
        image.nByteSize = uint32_t(byteSize());
        return image;
    }

  private:
    std::vector<uint8_t> m_own;
};

} // namespace xspk
