#pragma once

#include <cstddef>

// The COM task allocator pair: memory handed across a library boundary that
// the receiver frees with CoTaskMemFree, whichever library allocated it.
extern "C" void* CoTaskMemAlloc(std::size_t size);
extern "C" void CoTaskMemFree(void* block);
