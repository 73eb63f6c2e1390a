#pragma once

#include <cstddef>

// Pixel blocks of bitmaps. Scans run to tens of megabytes: large blocks are
// aligned on and advised for huge pages, so touching a fresh block costs a few
// dozen page faults instead of thousands. Throws std::bad_alloc when memory runs out.
namespace pixel_memory
{

unsigned char* allouer(std::size_t bytes);
void liberer(unsigned char* block);

} // namespace pixel_memory
