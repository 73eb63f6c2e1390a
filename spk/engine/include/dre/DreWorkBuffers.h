#pragma once
// Work buffers of the stages in engine-allocated mode, and of spk's own passes over one defect. A scan
// repairs defect after defect, each with buffers of a few bytes to a megabyte: taken from the C heap, a
// region larger than the ones before took fresh pages, one fault a page, and freed ones went back to
// the system. Buffers are carved instead from blocks of huge pages (one fault each where the system
// has them) and kept, once freed, for the next buffer of their size class on any thread.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace dre
{

// A zero-filled buffer of at least bytes (at least one), or null when memory runs out.
void* takeWorkBuffer(std::size_t bytes);
// Gives a buffer of takeWorkBuffer back; null is ignored.
void giveWorkBuffer(void* buffer);
// The bytes of the blocks the buffers are carved from, in use or kept.
std::size_t workBufferBytes();

struct WorkBufferGiver
{
    void operator()(std::uint8_t* buffer) const { giveWorkBuffer(buffer); }
};
// A buffer of takeWorkBuffer, given back when dropped.
using WorkBuffer = std::unique_ptr<std::uint8_t[], WorkBufferGiver>;

} // namespace dre
