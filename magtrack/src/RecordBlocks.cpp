/*
 * Copies texts and bytes into blocks from CoTaskMemAlloc, which their owner releases with
 * CoTaskMemFree. The shorter DuplicateText measures its text with WideLength and hands over to the
 * longer one. A null source gives null.
 */
#include "RecordBlocks.h"

#include "platform/task_allocator.h"

#include <cstring>

namespace mtr_blocks
{

size_t WideLength(const char16_t* text)
{
    size_t length = 0;
    if (text)
        while (text[length] != 0)
            ++length;
    return length;
}

char16_t* DuplicateText(const char16_t* text, size_t length)
{
    if (!text)
        return nullptr;
    // The length counts characters without the closing zero: 5 characters take 12 bytes.
    auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((length + 1) * sizeof(char16_t)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length * sizeof(char16_t));
    copy[length] = 0;
    return copy;
}

char16_t* DuplicateText(const char16_t* text)
{
    return DuplicateText(text, WideLength(text));
}

uint8_t* DuplicateBytes(const uint8_t* bytes, size_t count)
{
    if (!bytes)
        return nullptr;
    auto* copy = static_cast<uint8_t*>(CoTaskMemAlloc(count));
    if (copy && count > 0)
        std::memcpy(copy, bytes, count);
    return copy;
}

} // namespace mtr_blocks
