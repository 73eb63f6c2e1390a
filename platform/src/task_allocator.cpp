/*
 * Task memory comes from malloc; size zero asks for one byte, since malloc(0) may return null.
 */
#include "platform/task_allocator.h"

#include <cstdlib>

extern "C" void* CoTaskMemAlloc(std::size_t size)
{
    return std::malloc(size == 0 ? 1 : size);
}

extern "C" void CoTaskMemFree(void* block)
{
    std::free(block);
}
