#pragma once

#include "magtrack/MTRInput.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace mtr_fixtures
{

// A 7-bit value with its odd parity bit in bit 7.
uint8_t WithParity(uint8_t value);
// The same byte with the parity bit flipped.
uint8_t BreakParity(uint8_t byte);
// A number 0 to 99 as a track character (n + 28, with parity).
uint8_t Coded(int number);

// One field block: identifier, presence, length, data characters, check character.
class FieldBlock
{
  public:
    FieldBlock(uint8_t fieldId, uint8_t presenceBits);

    FieldBlock& Number(int number);
    FieldBlock& Numbers(std::initializer_list<int> numbers);
    // A raw 7-bit character (bit fields, subject locations, text codes).
    FieldBlock& Char(uint8_t value);
    FieldBlock& Chars(std::initializer_list<uint8_t> values);
    // Bit fields of one character, each value placed into its mask.
    FieldBlock& Bits(std::initializer_list<std::pair<uint8_t, uint8_t>> maskAndValue);

    size_t DataCount() const { return m_data.size(); }
    // The block with parity on every character and the check character last.
    std::vector<uint8_t> Bytes() const;

  private:
    uint8_t m_id;
    uint8_t m_presence;
    std::vector<uint8_t> m_data;
};

// The characters of one track after its format character.
class TrackBuilder
{
  public:
    TrackBuilder& Add(const FieldBlock& block);
    TrackBuilder& AddBytes(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t>& Bytes() { return m_bytes; }

    // The track with its format character (number 42 unless told) and the used count.
    Track Build(int format = 42) const;

  private:
    std::vector<uint8_t> m_bytes;
};

} // namespace mtr_fixtures
