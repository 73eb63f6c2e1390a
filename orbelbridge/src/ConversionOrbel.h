#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Packed prescan words (red bits 22-31, green 12-21, blue 0-11) as three planes of 16-bit
// values, each code times 4. Null for a missing source. The caller vouches that the
// source holds width x height words.
std::shared_ptr<std::vector<std::uint16_t>> ConvertirRawFormatOrbelPlanar(const void* pixels, int width,
                                                                          int height);
