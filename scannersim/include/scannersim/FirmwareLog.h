#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace scannersim
{

// The firmware's own log: a ring of 1000 entries of 64 bytes behind a 12-byte header whose first
// word is the slot where reading starts (the oldest entry once the ring has wrapped).
class FirmwareLog
{
  public:
    static constexpr std::size_t kEntries = 1000;
    static constexpr std::size_t kEntrySize = 64;
    static constexpr std::size_t kBlockSize = 12 + kEntries * kEntrySize; // 64012

    // Entry types and the module numbers the simulator writes under.
    enum Type : std::uint16_t
    {
        Config = 1,
        Info = 2,
        Debug = 4,
        Warning = 8,
        Error = 16,
        Abort = 32,
        Marker = 64
    };

    void Clear();
    // text: at most 40 bytes are kept; '#', '@' and '^' are placeholders for value1 and value2.
    void Add(std::uint32_t timeMs, Type type, std::uint16_t module, std::uint16_t line,
             std::uint32_t category, std::string_view text, std::uint32_t value1 = 0,
             std::uint32_t value2 = 0);

    std::uint32_t NextSlot() const { return next_; }
    std::size_t Count() const { return count_; }
    void Serialise(std::uint8_t* out) const; // kBlockSize bytes

  private:
    std::vector<std::array<std::uint8_t, kEntrySize>> ring_ =
        std::vector<std::array<std::uint8_t, kEntrySize>>(kEntries);
    std::uint32_t next_ = 0;
    std::size_t count_ = 0;
};

} // namespace scannersim
