// A binary min-heap of opaque items keyed by an unsigned value: the open set
// of the path search. Each item may carry a callback that learns every slot
// the item moves to, so its owner can change its value in place.
#pragma once

#include <cstddef>
#include <cstdint>

struct minheap_t;

// Told the item's new slot; SIZE_MAX when it leaves the heap.
using updateindexfunc = void (*)(void *data, size_t newindex);

struct minheapitem_t
{
	size_t heapindex; // SIZE_MAX once popped
	updateindexfunc indexchanged;
	minheap_t *owner; // null in a popped copy
	void *data;
	uint32_t value;
};

// Slot 0 is the root; the children of slot i are 2i+1 and 2i+2. Capacity 0
// or no array means not initialised.
struct minheap_t
{
	size_t capacity;
	size_t count;
	minheapitem_t *array;
};

// Each refused call prints a game-logic debug line and returns its failure
// value; running out of memory is fatal.
bool K_BHeapInit(minheap_t *heap, size_t initialcapacity);
bool K_BHeapValid(const minheap_t *heap);
bool K_BHeapPush(minheap_t *heap, void *item, uint32_t value, updateindexfunc changeindexcallback);
// Removes the smallest item and copies it, detached, into returnitemstorage.
bool K_BHeapPop(minheap_t *heap, minheapitem_t *returnitemstorage);
// item addresses a slot of its heap's array.
void K_UpdateBHeapItemValue(minheapitem_t *item, uint32_t newvalue);
// The slot holding data: the hint when it is right, a scan when the hint is
// SIZE_MAX, else SIZE_MAX.
size_t K_BHeapContains(const minheap_t *heap, const void *data, size_t indexhint);
bool K_BHeapFree(minheap_t *heap);
