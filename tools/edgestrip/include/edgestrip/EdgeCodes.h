#pragma once
// Bit patterns of the edge codes, in reading order. Bits the decoder does not
// interpret stay 0: a data track with many short runs can pass for a clock
// track when the tracks are located column by column from the border.

#include <array>
#include <cstdint>
#include <vector>

namespace edgestrip
{

// 23 bits: product class 1-7, specifier 9-12, frame 13-18 (-1 "00", -2 "X"), half frame 19.
std::vector<uint8_t> longDxBits(int productClass, int specifier, int frame, bool half);
// 15 bits: product class 1-7, specifier 9-12.
std::vector<uint8_t> shortDxBits(int productClass, int specifier);
// 39 bits: film identification 1-30, frame count code 31-33 (1: 40, 2: 25, 4: 15 frames).
std::vector<uint8_t> apsFidBits(uint32_t filmId, int frameCountCode);
// 33 bits of a code that carries no decoded field.
std::vector<uint8_t> plainBits(int bitCount, uint32_t seed);

// 9-bit frame-number value of a frame (false when the frame has no code).
bool frameCodeValue(int frame, bool half, unsigned& value);
// Elements of a frame-number barcode: start marker 1 0, the nine value elements, 0 0.
std::array<uint8_t, 13> frameCodeElements(unsigned value);

} // namespace edgestrip
