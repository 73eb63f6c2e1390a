/*
 * Keeps the scanner's log as a ring of fixed-size records with little-endian fields. Add
 * overwrites the oldest slot once the ring is full, and Serialise copies the slots in storage
 * order, so a reader needs the index in the header to find where the sequence wraps.
 */
#include <scannersim/FirmwareLog.h>

#include "Bytes.h"

#include <algorithm>
#include <cstring>

namespace scannersim
{

void FirmwareLog::Clear()
{
    for (auto& entry : ring_)
        entry.fill(0);
    next_ = 0;
    count_ = 0;
}

void FirmwareLog::Add(std::uint32_t timeMs, Type type, std::uint16_t module, std::uint16_t line,
                      std::uint32_t category, std::string_view text, std::uint32_t value1,
                      std::uint32_t value2)
{
    auto& entry = ring_[next_];
    // Zeroed first, so a text shorter than 40 bytes keeps no tail of the record it replaces.
    entry.fill(0);
    PutLe32(&entry[0], timeMs);
    PutLe16(&entry[4], 0);
    PutLe16(&entry[6], type);
    PutLe16(&entry[8], module);
    PutLe16(&entry[10], line);
    PutLe32(&entry[12], category);
    PutLe32(&entry[16], value1);
    PutLe32(&entry[20], value2);
    std::memcpy(&entry[24], text.data(), std::min<std::size_t>(text.size(), 40));
    next_ = (next_ + 1) % kEntries;
    count_ = std::min(count_ + 1, kEntries);
}

void FirmwareLog::Serialise(std::uint8_t* out) const
{
    std::memset(out, 0, 12);
    PutLe32(out, next_);
    for (std::size_t i = 0; i < kEntries; ++i)
        std::memcpy(out + 12 + i * kEntrySize, ring_[i].data(), kEntrySize);
}

} // namespace scannersim
