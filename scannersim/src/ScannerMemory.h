#pragma once
// What the scanner's two data channels (0 colour, 1 infrared) hold after an acquisition: how many
// bytes it will leave, how many it has left by a given time, and their contents.

#include <cstdint>

namespace scannersim
{

class ScannerMemory
{
  public:
    virtual ~ScannerMemory() = default;

    virtual std::uint64_t Total(int channel) const = 0;
    virtual std::uint64_t Acquired(int channel, std::uint64_t nowMs) const = 0;
    virtual bool Done(std::uint64_t nowMs) const = 0;
    // Bytes [offset, offset + length) of a channel; zeros past its end.
    virtual void Read(int channel, std::uint64_t offset, std::uint32_t length, std::uint8_t* out) = 0;
};

} // namespace scannersim
