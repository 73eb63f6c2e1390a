#pragma once
// An image as spk's pipeline sees it: up to three planes of 8- or 16-bit
// samples, sample k of (x, y) at (offset k + x + y * stride) samples from the
// start. A record owns its samples only when it made them itself.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace spk
{

struct CPlaneImage
{
    int width = 0;
    int height = 0;
    int stride = 0; // samples from one row to the next
    size_t offsets[3] = {0, 0, 0};
    int channels = 0;
    int bytesPerSample = 0;
    size_t totalSize = 0; // bytes
    uint8_t* data = nullptr;
    std::vector<uint8_t> owned;

    bool ownsData() const { return !owned.empty(); }
    uint8_t* byteRow(int y) const { return data + size_t(y) * size_t(stride) * size_t(bytesPerSample); }
    uint8_t& at8(int x, int y) const { return byteRow(y)[x]; }
    uint16_t* plane16(int k) const { return reinterpret_cast<uint16_t*>(data) + offsets[k]; }
    uint16_t& at16(int k, int x, int y) const { return plane16(k)[size_t(x) + size_t(y) * size_t(stride)]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // A view with this layout over other samples, totalSize bytes of them.
    CPlaneImage sameLayoutOver(uint8_t* samples) const
    {
        CPlaneImage view;
        view.copyLayout(*this);
        view.data = samples;
        return view;
    }
    // A copy that owns its samples.
    CPlaneImage copy() const
    {
        CPlaneImage c;
        c.copyLayout(*this);
        c.owned.assign(data, data + totalSize);
        c.data = c.owned.data();
        return c;
    }
    CPlaneImage() = default;
    // A copy of an owning record owns a copy of the samples; one of a view views the same samples.
    CPlaneImage(const CPlaneImage& other) { *this = other; }
    CPlaneImage& operator=(const CPlaneImage& other)
    {
        if (this == &other)
            return *this;
        copyLayout(other);
        owned = other.owned;
        data = other.ownsData() ? owned.data() : other.data;
        return *this;
    }
    // A moved record takes the samples it owned, without copying them.
    CPlaneImage(CPlaneImage&& other) noexcept { *this = std::move(other); }
    CPlaneImage& operator=(CPlaneImage&& other) noexcept
    {
        if (this == &other)
            return *this;
        copyLayout(other);
        const bool owning = other.ownsData();
        owned = std::move(other.owned);
        data = owning ? owned.data() : other.data;
        if (owning)
        {
            other.owned.clear();
            other.data = nullptr;
        }
        return *this;
    }

  private:
    void copyLayout(const CPlaneImage& other)
    {
        width = other.width;
        height = other.height;
        stride = other.stride;
        std::copy(std::begin(other.offsets), std::end(other.offsets), std::begin(offsets));
        channels = other.channels;
        bytesPerSample = other.bytesPerSample;
        totalSize = other.totalSize;
    }
};

// Three planes of 16-bit samples, width x height each, one after the other.
inline CPlaneImage colourPlanes(void* data, int width, int height)
{
    CPlaneImage image;
    image.width = width;
    image.height = height;
    image.stride = width;
    const size_t plane = size_t(width) * size_t(height);
    image.offsets[1] = plane;
    image.offsets[2] = 2 * plane;
    image.channels = 3;
    image.bytesPerSample = 2;
    image.totalSize = 3 * plane * 2;
    image.data = static_cast<uint8_t*>(data);
    return image;
}

// One plane of 8-bit samples whose rows lie bytesPerRow apart.
inline CPlaneImage bytePlane(void* data, int width, int height, int bytesPerRow)
{
    CPlaneImage image;
    image.width = width;
    image.height = height;
    image.stride = bytesPerRow;
    image.channels = 1;
    image.bytesPerSample = 1;
    image.totalSize = size_t(bytesPerRow) * size_t(height);
    image.data = static_cast<uint8_t*>(data);
    return image;
}

} // namespace spk
