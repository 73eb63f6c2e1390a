/*
 * Builds track data in two stages: FieldBlock gathers 7-bit characters without parity, and its
 * Bytes adds the length, the check character and the parity at the end. TrackBuilder strings such
 * finished blocks together as plain bytes, which callers can still alter through its own Bytes
 * before Build copies them into a Track.
 */
#include "magtrack_fixtures/TrackBuilder.h"

#include <algorithm>
#include <bit>

namespace mtr_fixtures
{

uint8_t WithParity(uint8_t value)
{
    value &= 0x7F;
    // 0x40 has one bit set and stays as it is; 0x41 has two and becomes 0xC1.
    return (std::popcount(static_cast<unsigned>(value)) & 1) ? value : static_cast<uint8_t>(value | 0x80);
}

uint8_t BreakParity(uint8_t byte)
{
    return static_cast<uint8_t>(byte ^ 0x80);
}

uint8_t Coded(int number)
{
    return WithParity(static_cast<uint8_t>(number + 28));
}

FieldBlock::FieldBlock(uint8_t fieldId, uint8_t presenceBits)
    : m_id(fieldId), m_presence(static_cast<uint8_t>(0x40 | presenceBits))
{
}

FieldBlock& FieldBlock::Number(int number)
{
    m_data.push_back(static_cast<uint8_t>(number + 28));
    return *this;
}

FieldBlock& FieldBlock::Numbers(std::initializer_list<int> numbers)
{
    for (int n : numbers)
        Number(n);
    return *this;
}

FieldBlock& FieldBlock::Char(uint8_t value)
{
    m_data.push_back(value & 0x7F);
    return *this;
}

FieldBlock& FieldBlock::Chars(std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values)
        Char(v);
    return *this;
}

FieldBlock& FieldBlock::Bits(std::initializer_list<std::pair<uint8_t, uint8_t>> maskAndValue)
{
    uint8_t c = 0;
    for (auto [mask, value] : maskAndValue)
    {
        // The value moves up to the mask's lowest set bit, and bits that do not fit are cut off: 5
        // in mask 0x38 gives 0x28.
        int shift = 0;
        while (shift < 7 && !(mask & (1 << shift)))
            ++shift;
        c |= static_cast<uint8_t>((value << shift) & mask);
    }
    return Char(c);
}

std::vector<uint8_t> FieldBlock::Bytes() const
{
    // The length counts the whole block, the 4 being identifier, presence, length and check
    // character: 3 data characters give 7 + 28 = 35.
    std::vector<uint8_t> raw{m_id, m_presence, static_cast<uint8_t>(m_data.size() + 4 + 28)};
    raw.insert(raw.end(), m_data.begin(), m_data.end());
    uint8_t check = 0;
    // Runs before parity is added, so the low seven bits of a block XOR to 0 whatever its parity
    // bits are.
    for (uint8_t c : raw)
        check ^= c;
    raw.push_back(check & 0x7F);
    std::vector<uint8_t> bytes;
    for (uint8_t c : raw)
        bytes.push_back(WithParity(c));
    return bytes;
}

TrackBuilder& TrackBuilder::Add(const FieldBlock& block)
{
    return AddBytes(block.Bytes());
}

TrackBuilder& TrackBuilder::AddBytes(const std::vector<uint8_t>& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

Track TrackBuilder::Build(int format) const
{
    Track track;
    track.id = Coded(format);
    const size_t count = std::min(m_bytes.size(), sizeof(track.data));
    std::copy_n(m_bytes.begin(), count, track.data);
    track.length = static_cast<int32_t>(m_bytes.size());
    return track;
}

} // namespace mtr_fixtures
