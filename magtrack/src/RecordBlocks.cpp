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

void Free(UserInputTitle& value)
{
    CoTaskMemFree(value.text);
    value.text = nullptr;
}

void Free(UserSelectTitle& value)
{
    CoTaskMemFree(value.firstText);
    CoTaskMemFree(value.secondText);
    value.firstText = nullptr;
    value.secondText = nullptr;
}

template <class Block> static void FreeBytes(Block& value)
{
    CoTaskMemFree(value.bytes);
    value.bytes = nullptr;
}

void Free(VendorData& value)
{
    FreeBytes(value);
}

void Free(ScratchPad& value)
{
    FreeBytes(value);
}

void Copy(UserInputTitle& value, const UserInputTitle& other)
{
    value.text = DuplicateText(other.text);
    if (other.text && !value.text)
        value.present = 0;
}

void Copy(UserSelectTitle& value, const UserSelectTitle& other)
{
    value.firstText = DuplicateText(other.firstText);
    value.secondText = DuplicateText(other.secondText);
    if ((other.firstText && !value.firstText) || (other.secondText && !value.secondText))
    {
        Free(value);
        value.present = 0;
    }
}

template <class Block> static void CopyBytes(Block& value, const Block& other)
{
    const size_t count = other.length > 0 ? static_cast<size_t>(other.length) : 0;
    value.bytes = DuplicateBytes(other.bytes, count);
    if (other.bytes && !value.bytes)
    {
        value.present = 0;
        value.length = 0;
    }
}

void Copy(VendorData& value, const VendorData& other)
{
    CopyBytes(value, other);
}

void Copy(ScratchPad& value, const ScratchPad& other)
{
    CopyBytes(value, other);
}

void Assign(UserInputTitle& value, const UserInputTitle& other)
{
    if (other.present == 0)
    {
        value.present = 0;
        return;
    }
    if (&value == &other)
        return;
    Free(value);
    value = other;
    Copy(value, other);
}

void Assign(UserSelectTitle& value, const UserSelectTitle& other)
{
    if (other.present == 0)
    {
        value.present = 0;
        return;
    }
    if (&value == &other)
        return;
    Free(value);
    value = other;
    Copy(value, other);
}

template <class Block> static void AssignBytes(Block& value, const Block& other)
{
    if (other.present == 0)
    {
        value.present = 0;
        return;
    }
    if (&value == &other)
        return;
    FreeBytes(value);
    value = other;
    CopyBytes(value, other);
}

void Assign(VendorData& value, const VendorData& other)
{
    AssignBytes(value, other);
}

void Assign(ScratchPad& value, const ScratchPad& other)
{
    AssignBytes(value, other);
}

} // namespace mtr_blocks
