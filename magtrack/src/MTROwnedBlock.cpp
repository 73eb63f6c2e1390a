/*
 * Gives layout structs that point to heap blocks the behaviour of plain values: each copy gets its
 * own blocks, and the destructor frees them. The layout is first copied field by field, then
 * DuplicateBlocks replaces the shared pointers. When a block can't be duplicated, the copy is
 * marked not present.
 */
#include "magtrack/MTROwnedBlock.h"

#include "RecordBlocks.h"

#include "platform/task_allocator.h"

namespace
{

void FreeBlocks(UserInputTitle& value)
{
    CoTaskMemFree(value.text);
    value.text = nullptr;
}

void FreeBlocks(UserSelectTitle& value)
{
    CoTaskMemFree(value.firstText);
    CoTaskMemFree(value.secondText);
    value.firstText = nullptr;
    value.secondText = nullptr;
}

template <class Bytes> void FreeBytes(Bytes& value)
{
    CoTaskMemFree(value.bytes);
    value.bytes = nullptr;
}

void FreeBlocks(VendorData& value)
{
    FreeBytes(value);
}

void FreeBlocks(ScratchPad& value)
{
    FreeBytes(value);
}

// Each replaces the pointers of a value just copied field by field with copies of the blocks.
void DuplicateBlocks(UserInputTitle& value)
{
    const char16_t* text = value.text;
    value.text = mtr_blocks::DuplicateText(text);
    if (text && !value.text)
        value.present = 0;
}

void DuplicateBlocks(UserSelectTitle& value)
{
    const char16_t* first = value.firstText;
    const char16_t* second = value.secondText;
    value.firstText = mtr_blocks::DuplicateText(first);
    value.secondText = mtr_blocks::DuplicateText(second);
    // One failed copy drops both texts, so a present title never holds just half of them; a text
    // that was null in the source is no failure.
    if ((first && !value.firstText) || (second && !value.secondText))
    {
        FreeBlocks(value);
        value.present = 0;
    }
}

template <class Bytes> void DuplicateBytes(Bytes& value)
{
    const uint8_t* bytes = value.bytes;
    value.bytes = mtr_blocks::DuplicateBytes(bytes, value.length > 0 ? static_cast<size_t>(value.length) : 0);
    if (bytes && !value.bytes)
    {
        value.present = 0;
        value.length = 0;
    }
}

void DuplicateBlocks(VendorData& value)
{
    DuplicateBytes(value);
}

void DuplicateBlocks(ScratchPad& value)
{
    DuplicateBytes(value);
}

} // namespace

template <class Layout> MTROwnedBlock<Layout>::MTROwnedBlock(const MTROwnedBlock& other) : Layout(other)
{
    DuplicateBlocks(*this);
}

template <class Layout> MTROwnedBlock<Layout>& MTROwnedBlock<Layout>::operator=(const MTROwnedBlock& other)
{
    return *this = static_cast<const Layout&>(other);
}

template <class Layout> MTROwnedBlock<Layout>& MTROwnedBlock<Layout>::operator=(const Layout& value)
{
    // Assigning a block to itself must stop here, or FreeBlocks would free the very blocks about
    // to be copied.
    if (static_cast<const Layout*>(this) == &value)
        return *this;
    FreeBlocks(*this);
    Layout::operator=(value);
    DuplicateBlocks(*this);
    return *this;
}

template <class Layout> MTROwnedBlock<Layout>::~MTROwnedBlock()
{
    FreeBlocks(*this);
}

template <class Layout> void MTROwnedBlock<Layout>::Set(const Layout& value)
{
    // A value that isn't present clears only the flag; the old blocks stay owned until the next
    // full assignment or the destructor.
    if (value.present == 0)
        this->present = 0;
    else
        *this = value;
}

// The member bodies are defined in this source file, so another layout needs a line here and its
// own FreeBlocks and DuplicateBlocks overloads.
template struct MTROwnedBlock<UserInputTitle>;
template struct MTROwnedBlock<UserSelectTitle>;
template struct MTROwnedBlock<VendorData>;
template struct MTROwnedBlock<ScratchPad>;
