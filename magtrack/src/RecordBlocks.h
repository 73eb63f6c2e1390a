#pragma once

#include <cstddef>
#include <cstdint>

// Copies of texts and byte runs in COM task memory, the blocks that record members own.
namespace mtr_blocks
{

size_t WideLength(const char16_t* text);
// A zero-ended copy in COM task memory; null for a null text or when memory runs out.
char16_t* DuplicateText(const char16_t* text);
char16_t* DuplicateText(const char16_t* text, size_t length);
uint8_t* DuplicateBytes(const uint8_t* bytes, size_t count);

} // namespace mtr_blocks
