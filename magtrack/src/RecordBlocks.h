#pragma once

#include "magtrack/MTRValueLayouts.h"

#include <cstddef>
#include <cstdint>

// The COM task memory blocks that record members own: copies, release, deep assignment.
namespace mtr_blocks
{

size_t WideLength(const char16_t* text);
// A zero-ended copy in COM task memory; null for a null text or when memory runs out.
char16_t* DuplicateText(const char16_t* text);
char16_t* DuplicateText(const char16_t* text, size_t length);
uint8_t* DuplicateBytes(const uint8_t* bytes, size_t count);

void Free(UserInputTitle& value);
void Free(UserSelectTitle& value);
void Free(VendorData& value);
void Free(ScratchPad& value);

// Replaces the pointers of a member just copied bytewise by copies of the other's blocks;
// a copy that cannot be allocated leaves the member absent.
void Copy(UserInputTitle& value, const UserInputTitle& other);
void Copy(UserSelectTitle& value, const UserSelectTitle& other);
void Copy(VendorData& value, const VendorData& other);
void Copy(ScratchPad& value, const ScratchPad& other);

// The setters: an absent value only clears the present flag.
void Assign(UserInputTitle& value, const UserInputTitle& other);
void Assign(UserSelectTitle& value, const UserSelectTitle& other);
void Assign(VendorData& value, const VendorData& other);
void Assign(ScratchPad& value, const ScratchPad& other);

} // namespace mtr_blocks
