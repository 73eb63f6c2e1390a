/*
 * Keeps the median of a sliding window current without sorting it. Values stay in their ring slots
 * while orderToSlot and slotToOrder, which are inverse permutations of each other, say which half
 * each slot belongs to. Insert, replace and remove each change one entry and then call repair,
 * which restores the split round order position count / 2. A run begins with medianStart or with
 * inserts into a fresh window, uses replace once the ring is full, and may shrink through remove.
 */
#include "MedianWindow.h"

#include "dre/DreCodes.h"

#include <algorithm>
#include <new>

namespace dre
{
namespace
{

int valueAt(const DreMedianWindow* w, int order)
{
    return w->values[w->orderToSlot[order]];
}

// Exchanges two order positions and rewrites both inverse entries, so the two arrays stay
// consistent; the values themselves do not move.
void swapOrders(DreMedianWindow* w, int a, int b)
{
    std::swap(w->orderToSlot[a], w->orderToSlot[b]);
    w->slotToOrder[w->orderToSlot[a]] = a;
    w->slotToOrder[w->orderToSlot[b]] = b;
}

// The lower half is unsorted, so its largest value has to be searched for. Needs middle >= 1, that
// is, at least two values in the window.
int largestBelowMiddle(const DreMedianWindow* w, int middle)
{
    int best = 0;
    for (int p = 1; p < middle; ++p)
        if (valueAt(w, p) > valueAt(w, best))
            best = p;
    return best;
}

int smallestAboveMiddle(const DreMedianWindow* w, int middle)
{
    int best = middle + 1;
    for (int p = middle + 2; p < w->count; ++p)
        if (valueAt(w, p) < valueAt(w, best))
            best = p;
    return best;
}

// After one value changed, joined or left: brings the largest of the lower
// half or the smallest of the upper half into the middle until it divides them.
void repair(DreMedianWindow* w)
{
    if (w->count < 2)
        return;
    const int middle = w->count / 2;
    // Each swap either lowers the sum of the lower half or raises that of the upper half, so the
    // loop ends. The strict comparisons matter, since swapping equal values would repeat for ever.
    // With 5, 3, 4 in order and middle 1, 5 swaps with 3, then 4 with 5, which leaves 3, 4, 5.
    for (;;)
    {
        const int low = largestBelowMiddle(w, middle);
        if (valueAt(w, low) > valueAt(w, middle))
        {
            swapOrders(w, low, middle);
            continue;
        }
        if (middle + 1 < w->count)
        {
            const int high = smallestAboveMiddle(w, middle);
            if (valueAt(w, high) < valueAt(w, middle))
            {
                swapOrders(w, high, middle);
                continue;
            }
        }
        return;
    }
}

void attach(DreMedianWindow* w, int capacity, int* values, int* slotToOrder, int* orderToSlot)
{
    w->capacity = capacity;
    w->count = 0;
    w->position = 0;
    w->length = capacity;
    w->values = values;
    w->slotToOrder = slotToOrder;
    w->orderToSlot = orderToSlot;
}

} // namespace

// Lays the header and its three arrays out in the caller's block, which needs
// medianWindowBytes(capacity) bytes and the alignment of the header. The block stays the caller's,
// so such a window must not go to medianWindowFree.
DreMedianWindow* medianWindowInBuffer(void* buffer, int capacity)
{
    if (!buffer || capacity < 1)
        return nullptr;
    auto* w = static_cast<DreMedianWindow*>(buffer);
    int* arrays = reinterpret_cast<int*>(w + 1);
    attach(w, capacity, arrays, arrays + capacity, arrays + 2 * capacity);
    return w;
}

int medianWindowCreate(int capacity, DreMedianWindow** window)
{
    if (!window || capacity < 1)
        return DRE_ERR_ARGUMENT;
    *window = nullptr;
    auto* w = new (std::nothrow) DreMedianWindow{};
    int* values = new (std::nothrow) int[static_cast<std::size_t>(capacity)];
    int* slotToOrder = new (std::nothrow) int[static_cast<std::size_t>(capacity)];
    int* orderToSlot = new (std::nothrow) int[static_cast<std::size_t>(capacity)];
    // All four allocations are tested together; deleting a null pointer does nothing, so the ones
    // that succeeded are released whichever failed.
    if (!w || !values || !slotToOrder || !orderToSlot)
    {
        delete w;
        delete[] values;
        delete[] slotToOrder;
        delete[] orderToSlot;
        return DRE_ERR_ARGUMENT;
    }
    attach(w, capacity, values, slotToOrder, orderToSlot);
    *window = w;
    return DRE_OK;
}

void medianWindowFree(DreMedianWindow* window)
{
    if (!window)
        return;
    delete[] window->values;
    delete[] window->slotToOrder;
    delete[] window->orderToSlot;
    delete window;
}

int medianStart(DreMedianWindow* window, const int* values, int count, int length)
{
    if (!window || count < 0 || length < 1 || length > window->capacity || count > length)
        return DRE_ERR_MEDIAN;
    window->length = length;
    window->count = count;
    // The next slot to write: 3 for 3 values in a ring of 5, and 0 for 5 values, which is then
    // also the oldest slot.
    window->position = count % length;
    for (int i = 0; i < count; ++i)
    {
        window->values[i] = values[i];
        window->orderToSlot[i] = i;
    }
    // Quickselect round the middle order position.
    std::nth_element(window->orderToSlot, window->orderToSlot + count / 2, window->orderToSlot + count,
                     [window](int a, int b) { return window->values[a] < window->values[b]; });
    // The inverse can be built only now, because nth_element has rearranged orderToSlot.
    for (int p = 0; p < count; ++p)
        window->slotToOrder[window->orderToSlot[p]] = p;
    return DRE_OK;
}

int medianInsert(DreMedianWindow* window, int value)
{
    if (!window || window->count >= window->length)
        return DRE_ERR_MEDIAN;
    const int slot = window->position;
    window->values[slot] = value;
    // The new slot joins at the end of the upper half. The count grows before repair, which may
    // move the middle by one position.
    window->orderToSlot[window->count] = slot;
    window->slotToOrder[slot] = window->count;
    ++window->count;
    window->position = (slot + 1) % window->length;
    repair(window);
    return DRE_OK;
}

int medianReplace(DreMedianWindow* window, int value)
{
    if (!window || window->count != window->length)
        return DRE_ERR_MEDIAN;
    // The slot keeps its order position, so both order arrays stay valid and only the split may
    // need repair.
    const int slot = window->position; // the oldest of a full ring
    window->values[slot] = value;
    window->position = (slot + 1) % window->length;
    repair(window);
    return DRE_OK;
}

int medianRemove(DreMedianWindow* window)
{
    if (!window || window->count < 1)
        return DRE_ERR_MEDIAN;
    // The oldest value lies count slots behind the next write, wrapped round the ring: position 1,
    // count 3 and length 5 give slot 3, the first of slots 3, 4 and 0.
    const int slot = (window->position - window->count + window->length) % window->length;
    const int order = window->slotToOrder[slot];
    const int last = window->count - 1;
    // The last order entry fills the gap, so the order positions stay contiguous from 0 to count -
    // 1.
    const int moved = window->orderToSlot[last];
    window->orderToSlot[order] = moved;
    window->slotToOrder[moved] = order;
    --window->count;
    repair(window);
    return DRE_OK;
}

int medianValue(const DreMedianWindow* window, int* value)
{
    if (!window || !value || window->count < 1)
        return DRE_ERR_MEDIAN;
    const int middle = window->count / 2;
    const int upper = valueAt(window, middle);
    if (window->count % 2 == 1)
    {
        *value = upper;
        return DRE_OK;
    }
    *value = (valueAt(window, largestBelowMiddle(window, middle)) + upper + 1) / 2;
    return DRE_OK;
}

} // namespace dre
