#pragma once

#include <cstddef>

// The COM task allocator pair: memory handed across a library boundary that
// the receiver frees with CoTaskMemFree, whichever library allocated it.
extern "C" void* CoTaskMemAlloc(std::size_t size);
extern "C" void CoTaskMemFree(void* block);

// Base of objects that one library creates and another deletes: both sides
// go through the task allocator, whichever library's code runs the delete.
// A new-expression yields null when memory runs out.
struct CoTaskAllocated
{
    static void* operator new(std::size_t size) noexcept { return CoTaskMemAlloc(size); }
    static void operator delete(void* block) { CoTaskMemFree(block); }
    static void* operator new[](std::size_t size) noexcept { return CoTaskMemAlloc(size); }
    static void operator delete[](void* block) { CoTaskMemFree(block); }
};
