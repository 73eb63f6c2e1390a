#pragma once
// Running median over a window that grows, slides and shrinks. The window's
// values sit in a ring; two order arrays keep them partitioned round the
// middle order position (lower half not above it, upper half not below), so
// an update touches at most O(n) order entries and never sorts the window.

#include <cstddef>

struct DreMedianWindow
{
    int capacity;
    int count;
    int position; // next slot of the ring
    int length;   // ring length of the current run, at most the capacity
    int* values;
    int* slotToOrder;
    int* orderToSlot;
};

namespace dre
{

// Bytes of a window built inside a caller buffer: three arrays of n ints
// after the header.
inline std::size_t medianWindowBytes(int capacity)
{
    return 12 * static_cast<std::size_t>(capacity) + sizeof(DreMedianWindow);
}
DreMedianWindow* medianWindowInBuffer(void* buffer, int capacity);
// On the heap; DRE_ERR_ARGUMENT when an allocation fails (nothing is left behind).
int medianWindowCreate(int capacity, DreMedianWindow** window);
void medianWindowFree(DreMedianWindow* window);

// Starts a run of ring length `length` (<= capacity) with count values
// (<= length); DRE_ERR_MEDIAN when they do not fit.
int medianStart(DreMedianWindow* window, const int* values, int count, int length);
// Adds a value while the window grows.
int medianInsert(DreMedianWindow* window, int value);
// Replaces the oldest value of a full window.
int medianReplace(DreMedianWindow* window, int value);
// Removes the oldest value while the window shrinks.
int medianRemove(DreMedianWindow* window);
// Middle value; (lower middle + upper middle + 1) / 2 for an even count.
int medianValue(const DreMedianWindow* window, int* value);

} // namespace dre
